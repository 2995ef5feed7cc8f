// A small external-code library for codepacker to pack: one exported C function.
extern "C" int DkPackTestAdd(int a, int b) { return a + b; }
