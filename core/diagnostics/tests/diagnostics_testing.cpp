// Capture of the debug output for tests; one capture is active at a time.
#include "diagnostics_testing.h"

#include <fstream>
#include <iterator>

namespace {
// The capture that collects lines and terminations; while it is null, captured lines are dropped.
CapturedDebugOutput* gActive = nullptr;

void CaptureLine(int32, const char* line) {
  if (gActive) gActive->lines.emplace_back(line);
}

// Throws even with no active capture, so a fatal report never returns to its caller while this
// hook is installed.
void ThrowOnTerminate(int32 exitCode) {
  if (gActive) {
    ++gActive->terminations;
    gActive->lastExitCode = exitCode;
  }
  throw TerminateCalled{exitCode};
}
}  // namespace

// Installs both hooks and keeps the previous ones for the destructor to restore.
CapturedDebugOutput::CapturedDebugOutput()
    : oldSink_(SetDebugSink(&CaptureLine)), oldHook_(SetTerminateHook(&ThrowOnTerminate)) {
  gActive = this;
}

CapturedDebugOutput::~CapturedDebugOutput() {
  gActive = nullptr;
  SetDebugSink(oldSink_);
  SetTerminateHook(oldHook_);
}

std::filesystem::path NativeFileName(const std::string& windowsName) {
  // Only where the native separator is '/' and the name starts with a drive prefix: "Z:\\a\\b"
  // loses "Z:" and its backslashes become slashes, giving /a/b.
  if (std::filesystem::path::preferred_separator != '/' || windowsName.size() < 2 || windowsName[1] != ':')
    return windowsName;
  std::string name = windowsName.substr(2);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::string ReadTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // Only the '\r' of each "\r\n" pair is erased; a lone '\r' stays.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}
