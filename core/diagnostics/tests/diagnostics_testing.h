// Test helpers: capture the debug output and turn the fatal path into an exception.
#pragma once

#include <filesystem>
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

// The native name of a report file's Windows-form name (natively "Z:\\a\\b" is /a/b).
std::filesystem::path NativeFileName(const std::string& windowsName);
// A text file's contents, Windows' text-mode line ends read as "\n".
std::string ReadTextFile(const std::filesystem::path& file);
