// Windows names over POSIX ones, and the translation of errno into Windows error numbers, so
// that one error table serves both targets.
#include "paths/posixnames.h"

#include <cerrno>

namespace dk::posix {

namespace {
thread_local uint32 tLastError = 0;
}

std::string WindowsNameOf(const std::string& posixName) {
  std::string name = {kRootDrive, ':', '\\'};
  size_t i = 0;
  while (i < posixName.size() && posixName[i] == '/') ++i;
  for (; i < posixName.size(); ++i) {
    const char c = posixName[i];
    if (c == '/') {
      if (name.back() != '\\') name += '\\';
    } else {
      name += c;
    }
  }
  if (name.size() > 3 && name.back() == '\\') name.pop_back();
  return name;
}

bool PosixNameOf(const char* windowsName, std::string& posixName) {
  if (!windowsName) return false;
  const char drive = windowsName[0];
  if ((drive != kRootDrive && drive != kRootDrive - 'A' + 'a') || windowsName[1] != ':') return false;
  const char* rest = windowsName + 2;
  if (*rest != '\0' && *rest != '\\') return false;
  posixName.assign(1, '/');
  for (; *rest; ++rest) {
    if (*rest == '/') return false;
    if (*rest == '\\') {
      if (posixName.back() != '/') posixName += '/';
    } else {
      posixName += *rest;
    }
  }
  if (posixName.size() > 1 && posixName.back() == '/') posixName.pop_back();
  return true;
}

uint32 WindowsErrorOf(int error) {
  switch (error) {
    case 0: return 0;
    case ENOENT: return 2;         // file not found
    case ENOTDIR: return 3;        // path not found: a file stands where a folder should
    case ELOOP: return 3;
    case EACCES: case EPERM: case EISDIR: case EROFS: return 5;  // access denied
    case ENOMEM: return 8;
    case EEXIST: return 80;        // file exists
    case ENOTEMPTY: return 145;    // directory not empty
    case EINVAL: return 87;
    case ENAMETOOLONG: return 206;
    case ENOSPC: case EDQUOT: return 112;
    case EBUSY: case ETXTBSY: return 32;  // in use
    case EXDEV: return 17;         // not the same device
    case EMFILE: case ENFILE: return 4;   // too many open files
    case EBADF: return 6;          // invalid handle
    case EAGAIN: return 33;        // lock violation
    default: return 1117;          // an input or output device error
  }
}

void SetLastWindowsError(uint32 error) { tLastError = error; }
uint32 LastWindowsError() { return tLastError; }

}  // namespace dk::posix
