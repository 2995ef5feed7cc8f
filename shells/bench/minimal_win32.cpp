// The reference of the start-up benchmark: a program that starts and ends at once.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) { return commandLine ? 0 : 1; }
