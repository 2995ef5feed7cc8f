// Files, folders and the platform as Windows answers them.
#include <windows.h>
#include <direct.h>
#include <shlobj.h>

#include "osdep/filesystem.h"

namespace kv::hbq::osdep::detail {

bool SystemFileAttributes(const WString& path, bool* isFolder, std::int32_t* error) {
  // Any failure code from GetLastError goes back unchanged, for FileExists to sort into not-found
  // or an error.
  DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = static_cast<std::int32_t>(GetLastError());
    return false;
  }
  *isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool SystemCurrentDirectory(WString* path) {
  char buffer[MAX_PATH];
  // A current folder longer than MAX_PATH bytes makes _getcwd fail and the answer false.
  if (!_getcwd(buffer, MAX_PATH)) return false;
  *path = WString(buffer);
  return true;
}

bool SystemProgramFilesFolder(WString* path) {
  char buffer[MAX_PATH];
  // Any failing HRESULT gives false, which leaves GetKVSharedDir no last source.
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, buffer))) return false;
  *path = WString(buffer);
  return true;
}

std::int32_t SystemPlatformKind() {
  OSVERSIONINFOA info{};
  // GetVersionExA needs the structure's size set before the call.
  info.dwOSVersionInfoSize = sizeof info;
  // 1 only when the call succeeds and reports VER_PLATFORM_WIN32_WINDOWS; a failed call also gives
  // 2.
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 2;
}

}  // namespace kv::hbq::osdep::detail
