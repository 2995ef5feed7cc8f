// Debug output of the manager core: severities, the replaceable sink and terminate hook.
#pragma once

#include "base/dktypes.h"

// Severities 0 and 1 are dropped; 2 and 3 are reported and the caller goes on;
// 4 is reported and then the process ends with exit code 1.
enum : int32 {
  kDbgSevTrace = 0,
  kDbgSevNote = 1,
  kDbgSevWarn = 2,
  kDbgSevError = 3,
  kDbgSevFatal = 4,
};

// Receives every reported line ("%s(%d): %s", at most 1023 characters) with its severity.
using DebugSink = void (*)(int32 severity, const char* line);
// Ends the process after a fatal report. A hook that returns still ends the process;
// a test's hook throws to observe the fatal path instead.
using TerminateHook = void (*)(int32 exitCode);

// Install a sink or hook; nullptr restores the default. The previous one is returned.
DebugSink SetDebugSink(DebugSink sink);
TerminateHook SetTerminateHook(TerminateHook hook);

// Text for the system debugger as it stands, without location or severity rules (the default
// output of the allocation trackers). It reaches the sink with severity 0.
void WriteDebuggerText(const char* text);

void DebugOutputCore(const char* file, int32 line, int32 severity, const char* text);
void DebugOutput(const char* file, int32 line, const char* unit, int32 severity, const char* text);

// The platform's side: the system debugger output, whether a debugger is attached,
// a break into it, and the end of the process.
namespace dk::platform {
void WriteDebuggerOutput(const char* line);
bool DebuggerAttached();
void BreakIntoDebugger();
[[noreturn]] void EndProcess(int32 exitCode);
}  // namespace dk::platform
