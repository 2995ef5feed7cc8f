// Replacing a file through rename, which swaps the name over in one step.
#include <cerrno>
#include <cstdio>
#include <string>

#include "files/filemanager.h"
#include "paths/posixnames.h"
#include "replacefile.h"

namespace {

// Converts a Path to its OS name and then to a POSIX name. A name PosixNameOf can't convert gives
// kArgErr.
MgErr PosixName(Path p, std::string& out) {
  char name[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(p, name, 0)) return err;
  return dk::posix::PosixNameOf(name, out) ? kNoErr : kArgErr;
}

}  // namespace

MgErr ReplaceFileWith(Path from, Path to) {
  std::string source;
  std::string target;
  if (const MgErr err = PosixName(from, source)) return err;
  if (const MgErr err = PosixName(to, target)) return err;
  // rename replaces an existing target in one step. Its errno is turned into a Windows error and
  // then into an MgErr.
  if (std::rename(source.c_str(), target.c_str()) != 0)
    return FMErrFromWindowsError(dk::posix::WindowsErrorOf(errno));
  return kNoErr;
}
