// Opening report files natively. The temporary folder is shared with other users: the file is
// opened without following a link, and only a regular file of our own is written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "diagnostics/fileloc.h"
#include "paths/posixnames.h"

std::FILE* OpenReportFile(const char* fileName, bool append) {
  std::string name;
  if (!fileName || !dk::posix::PosixNameOf(fileName, name)) return nullptr;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1 ||
      (!append && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, append ? "a" : "w");
  if (!stream) ::close(fd);
  return stream;
}
