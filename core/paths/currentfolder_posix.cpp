// The current folder through getcwd, in its Windows form on the root drive.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "paths/currentfolder.h"
#include "paths/posixnames.h"

uint32 CurrentFolderText(char* buffer, uint32 size) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) {
    dk::posix::SetLastWindowsError(dk::posix::WindowsErrorOf(errno));
    return 0;
  }
  const std::string name = dk::posix::WindowsNameOf(cwd);
  if (name.size() >= size) {
    dk::posix::SetLastWindowsError(206);
    return 0;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return static_cast<uint32>(name.size());
}
