// POSIX: the machine name of uname ("i586" is the only name that means type 586).
#include <sys/utsname.h>

#include <cstring>

#include "threads/processorinfo.h"

namespace dk::platform {
bool ProcessorReportedAs586() {
  utsname name{};
  return uname(&name) == 0 && std::strcmp(name.machine, "i586") == 0;
}
}  // namespace dk::platform
