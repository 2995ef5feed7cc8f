// Loading libraries and running programs for the binding's tests on POSIX systems.
#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>

#include "binding/tests/hostprocess.h"

namespace kv::hbq::dk::testing {

// RTLD_NOW resolves all of the library's references at load time, so an unresolvable one makes
// dlopen fail here. RTLD_LOCAL keeps its symbols out of the global lookup.
osdep::ModuleHandle LoadLibraryAt(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void FreeLibraryAt(osdep::ModuleHandle module) {
  if (module) dlclose(module);
}

int RunProgram(const char* path, const std::vector<std::string>& arguments, std::string* output) {
  // The path and each argument are wrapped in single quotes for the shell popen runs.
  std::string command = std::string("'") + path + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // Merging the error stream into the pipe captures fatal-stop text together with normal output.
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  // The output is read until end of file, that is, until the program has closed its output.
  output->clear();
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  int status = pclose(pipe);
  // A program ended by a signal answers -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kv::hbq::dk::testing
