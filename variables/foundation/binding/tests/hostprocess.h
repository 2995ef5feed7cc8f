// What the binding's tests need of the system: loading a library by path as a host would, and
// running a program to read its output and exit code.
#pragma once

#include <string>
#include <vector>

#include "osdep/modules.h"

namespace kv::hbq::dk::testing {

// Loads the library at a build path (a Unix path under Wine too); none on failure.
osdep::ModuleHandle LoadLibraryAt(const char* path);
void FreeLibraryAt(osdep::ModuleHandle module);

// Runs the program with the arguments; its standard output and error streams, together, go
// to *output. Answers the exit code, or -1 when the program could not be run.
int RunProgram(const char* path, const std::vector<std::string>& arguments, std::string* output);

}  // namespace kv::hbq::dk::testing
