// Test helpers: capture the debug output and turn the fatal path into an exception.
#pragma once

#include <string>
#include <vector>

#include "diagnostics/debugoutput.h"

struct TerminateCalled {
  int32 exitCode;
};

// While alive, reported lines are collected here and a fatal report throws TerminateCalled.
class CapturedDebugOutput {
 public:
  CapturedDebugOutput();
  ~CapturedDebugOutput();
  std::vector<std::string> lines;
  int terminations = 0;
  int32 lastExitCode = -1;

 private:
  DebugSink oldSink_;
  TerminateHook oldHook_;
};
