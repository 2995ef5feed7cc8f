% Leading comment
% second line
function [a, b] = f(x, y)
a = x + y;
b = a ...
  * 2;
function g
hold on
