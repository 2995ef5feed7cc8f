// The executable's file name from /proc/self/exe, in its Windows form on the root drive.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "paths/apppath.h"
#include "paths/posixnames.h"

uint32 ExecutableFileName(char* buffer, uint32 size) {
  char target[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  const std::string name = dk::posix::WindowsNameOf(target);
  if (name.size() >= size) return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return static_cast<uint32>(name.size());
}
