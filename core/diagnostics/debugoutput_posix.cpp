// POSIX side of the debug output: standard error stands in for the system debugger.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "diagnostics/debugoutput.h"

namespace dk::platform {

void WriteDebuggerOutput(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

bool DebuggerAttached() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return false;
  char row[256];
  bool traced = false;
  while (std::fgets(row, sizeof row, status)) {
    if (std::strncmp(row, "TracerPid:", 10) == 0) {
      traced = std::atoi(row + 10) != 0;
      break;
    }
  }
  std::fclose(status);
  return traced;
}

void BreakIntoDebugger() { std::raise(SIGTRAP); }

void EndProcess(int32 exitCode) {
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace dk::platform
