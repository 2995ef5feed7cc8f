// Files, folders and the platform on a POSIX system; there is no program-files folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "exceptions/oserror.h"
#include "osdep/filesystem.h"
#include "osdep/systempath.h"

namespace kv::hbq::osdep::detail {
namespace {

// Failures use the Windows error numbers, so FileExists reads both systems' answers alike.
constexpr std::int32_t kPathNotFound = 3;
constexpr std::size_t kMaxPath = 260;

}  // namespace

bool SystemFileAttributes(const WString& path, bool* isFolder, std::int32_t* error) {
  String systemPath;
  if (!SystemPathOf(path, &systemPath)) {
    *error = kPathNotFound;
    return false;
  }
  struct stat info {};
  if (stat(systemPath.c_str(), &info) != 0) {
    *error = errno == ENOTDIR ? kPathNotFound : LastWindowsError();
    return false;
  }
  *isFolder = S_ISDIR(info.st_mode);
  return true;
}

bool SystemCurrentDirectory(WString* path) {
  char buffer[kMaxPath];
  // getcwd fails when the folder needs more than 260 bytes; the caller then gets an empty path.
  if (!getcwd(buffer, sizeof buffer)) return false;
  *path = WindowsPathOf(String(buffer));
  return true;
}

bool SystemProgramFilesFolder(WString*) { return false; }

// Always 2, the value the Windows side gives for any platform id but VER_PLATFORM_WIN32_WINDOWS.
std::int32_t SystemPlatformKind() { return 2; }

}  // namespace kv::hbq::osdep::detail
