// Runs a program as a child process and collects its exit code and standard error text.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string errorText;  // line ends as "\n"
};

// args[0] is the program's file name and also its first argument.
ProgramRun RunProgram(const std::vector<std::string>& args);

// The name under which a program built here is started.
std::string ProgramPath(const std::string& builtProgram);

// A file name as the program under test takes it: the Windows form of a native name.
std::string ProgramFileName(const std::string& nativeName);
