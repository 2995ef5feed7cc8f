for k = 1:10
  if k > 3, break, elseif k, continue, else disp('k'), end
end
switch s, case 1, y = -x^2; otherwise y = ~z; end
while a && b || c, a = a - 1; end
