// Typed names on POSIX: an absolute name becomes its Windows form on the root drive.
#include "paths/posixnames.h"
#include "typedname.h"

std::string PackerWindowsName(const char* typed) {
  if (typed[0] == '/') return dk::posix::WindowsNameOf(typed);
  return typed;
}
