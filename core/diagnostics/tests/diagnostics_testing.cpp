// Capture of the debug output for tests; one capture is active at a time.
#include "diagnostics_testing.h"

namespace {
CapturedDebugOutput* gActive = nullptr;

void CaptureLine(int32, const char* line) {
  if (gActive) gActive->lines.emplace_back(line);
}

void ThrowOnTerminate(int32 exitCode) {
  if (gActive) {
    ++gActive->terminations;
    gActive->lastExitCode = exitCode;
  }
  throw TerminateCalled{exitCode};
}
}  // namespace

CapturedDebugOutput::CapturedDebugOutput()
    : oldSink_(SetDebugSink(&CaptureLine)), oldHook_(SetTerminateHook(&ThrowOnTerminate)) {
  gActive = this;
}

CapturedDebugOutput::~CapturedDebugOutput() {
  gActive = nullptr;
  SetDebugSink(oldSink_);
  SetTerminateHook(oldHook_);
}
