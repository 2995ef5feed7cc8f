// Windows-form paths and the folders of the executable, a module and the shared files.
#include "osdep/paths.h"

#include <cctype>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/filesystem.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

constexpr char16_t kSeparator = u'\\';
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kPathNotFound = 3;
constexpr std::int32_t kInvalidDrive = 15;

// The < 0x80 test limits isalpha to ASCII letters and keeps its argument in the unsigned char
// range.
bool IsLetter(char16_t c) { return c < 0x80 && std::isalpha(static_cast<unsigned char>(c)); }

// The length of a leading drive: one or two letters and ":", else 0.
std::size_t DriveLength(const WString& path) {
  std::size_t n = path.length();
  // "C:" gives 2 and "AB:\x" gives 3; "C" alone or "1:" gives 0.
  if (n >= 2 && IsLetter(path[0]) && path[1] == u':') return 2;
  if (n >= 3 && IsLetter(path[0]) && IsLetter(path[1]) && path[2] == u':') return 3;
  return 0;
}

WString FolderOf(const WString& file) {
  // "C:\app\run.exe" gives "C:\app\"; a bare "run.exe" has an empty folder part, which becomes the
  // current folder; when that is unknown the empty result raises InvalidArgument.
  return EnsureTrailingBackslash(MakeAbsolutePath(GetDirectoryPart(file)));
}

WString InstallerValue(const char* name) {
  RegKey key(kLocalMachine, u"Common\\Installer");
  // Nothing is caught here; GetKVSharedDir catches exception::Exception around each call and moves
  // to the next source.
  return key.GetStringValue(name);
}

}  // namespace

WString GetFileNamePart(const WString& path) {
  std::size_t drive = DriveLength(path);
  // A bare drive such as "C:" has no file part.
  if (drive != 0 && drive == path.length()) return WString();
  std::size_t slash = path.rfind(kSeparator);
  // Without a backslash the whole text counts, so "C:name" comes back unchanged.
  return slash == WString::npos ? path : path.substr(slash + 1);
}

WString GetDirectoryPart(const WString& path) {
  std::size_t prefix = DriveLength(path);
  while (prefix < path.length() && path[prefix] == kSeparator) ++prefix;
  if (prefix == path.length()) return path;
  std::size_t slash = path.rfind(kSeparator);
  // A last backslash inside the prefix leaves only the prefix: "C:\file" gives "C:\".
  if (slash == WString::npos || slash < prefix) return path.substr(0, prefix);
  while (slash > prefix && path[slash - 1] == kSeparator) --slash;
  return path.substr(0, slash);
}

bool IsAbsolutePath(const WString& path) {
  // "C:file" names a place relative to the drive's current folder and does not count.
  if (path.length() >= 2 && path[0] == kSeparator && path[1] == kSeparator) return true;
  std::size_t drive = DriveLength(path);
  return drive != 0 && path.length() > drive && path[drive] == kSeparator;
}

WString JoinPath(const WString& directory, const WString& name) {
  if (IsAbsolutePath(name) || directory.empty()) return name;
  WString result(directory);
  if (result[result.length() - 1] != kSeparator) result.append(1, kSeparator);
  result.append(name);
  return result;
}

WString EnsureTrailingBackslash(const WString& path) {
  if (path.empty()) KV_THROW(exception::InvalidArgument());
  WString result(path);
  if (result[result.length() - 1] != kSeparator) result.append(1, kSeparator);
  return result;
}

WString GetCurrentDirectoryPath() {
  WString path;
  return detail::SystemCurrentDirectory(&path) ? path : WString();
}

WString MakeAbsolutePath(const WString& path) {
  // Only the exact text "." is special; "..\x" is joined as it stands ("C:\w" gives "C:\w\..\x"),
  // and an absolute path comes back unchanged.
  if (path.compare(WString(u".")) == 0) return GetCurrentDirectoryPath();
  return JoinPath(GetCurrentDirectoryPath(), path);
}

bool FileExists(const WString& path) {
  if (!IsAbsolutePath(path)) KV_THROW(exception::InvalidArgument());
  bool isFolder = false;
  std::int32_t error = 0;
  // A folder exists but is not a file, so it gives false.
  if (detail::SystemFileAttributes(path, &isFolder, &error)) return !isFolder;
  // A missing file, folder or drive is a plain no; the POSIX side maps ENOTDIR to path-not-found
  // so that it lands here.
  if (error == kFileNotFound || error == kPathNotFound || error == kInvalidDrive) return false;
  KV_THROW(WinError(error));
}

WString GetExeFullPath() {
  WString path;
  // nullptr stands for the main program.
  if (!ModuleFileName(nullptr, &path)) KV_THROW(WinError());
  // An absolute path passes through unchanged; only a relative one gets the current folder put
  // before it.
  return MakeAbsolutePath(path);
}

WString GetExeDirectory() { return FolderOf(GetExeFullPath()); }

WString GetModuleDirectory(ModuleHandle module) {
  WString path;
  if (!ModuleFileName(module, &path)) KV_THROW(WinError());
  return FolderOf(path);
}

WString GetKVSharedDir() {
  try {
    // Each registry read that throws falls through to the next source.
    return InstallerValue("KVSHAREDDIR");
  } catch (const exception::Exception&) {
  }
  try {
    return JoinPath(InstallerValue("KVDIR"), WString(u"Shared"));
  } catch (const exception::Exception&) {
  }
  WString programFiles;
  // On POSIX this always fails, so without both registry values NotFound2 is raised.
  if (!detail::SystemProgramFilesFolder(&programFiles)) {
    KV_THROW(exception::NotFound2("Kelvaro Shared Directory"));
  }
  return JoinPath(programFiles, WString(u"Kelvaro\\Shared"));
}

}  // namespace kv::hbq::osdep
