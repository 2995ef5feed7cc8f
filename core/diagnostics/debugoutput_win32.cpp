// Windows side of the debug output: the system debugger output, and a break only when
// a debugger is attached (without one, a break would start the automatic debugger).
#include <windows.h>

#include <cstdio>

#include "diagnostics/debugoutput.h"

namespace dk::platform {

void WriteDebuggerOutput(const char* line) {
  OutputDebugStringA(line);
  OutputDebugStringA("\n");
}

bool DebuggerAttached() { return IsDebuggerPresent() != FALSE; }

void BreakIntoDebugger() { DebugBreak(); }

void EndProcess(int32 exitCode) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace dk::platform
