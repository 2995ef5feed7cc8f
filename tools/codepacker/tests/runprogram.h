// Runs a program as a child process and collects its exit code and standard error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string errorText;  // line ends as "\n"
  bool timedOut = false;  // ended by the watchdog
};

// args[0] is the program's file name and also its first argument.
ProgramRun RunProgram(const std::vector<std::string>& args);

// Whether RunProgramWithFileSizeLimit can run here (on Windows only under Wine, whose Unix
// side sets the limit).
bool CanLimitFileSize();
// Runs the program with every file it writes kept to at most `bytes`: a write past that fails
// (rather than ending the program). A run still going after `watchdogSeconds` is ended and
// reported as timed out.
ProgramRun RunProgramWithFileSizeLimit(const std::vector<std::string>& args, uint64_t bytes, int watchdogSeconds);

// The name under which a program built here is started.
std::string ProgramPath(const std::string& builtProgram);

// A file name as the program under test takes it: the Windows form of a native name.
std::string ProgramFileName(const std::string& nativeName);
// A file name as a user of this target types it: the native name on POSIX, the Windows form
// on Windows.
std::string TypedFileName(const std::string& nativeName);
