// The proxy's per-process state: its own folder and the folders searched after it.
#include "module_state.h"

#include <new>

#include "registry_text.h"
#include "service_folders.h"

namespace seekrelay {

std::string ownFolder;
std::vector<std::string> searchFolders;

namespace {

std::string folderOfModule(HMODULE module) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A full buffer means the path was cut short: a truncated folder would name the wrong place.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return folderOfPath(std::string(path, length));
}

}  // namespace

std::string folderOfPath(const std::string& path) {
  // A trail byte of a double-byte character can equal '\', so the text is walked by character.
  const char* lastSeparator = nullptr;
  for (const char* p = path.c_str(); *p != '\0'; ++p) {
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
      ++p;
    } else if (*p == '\\') {
      lastSeparator = p;
    }
  }
  if (lastSeparator == nullptr) return path;
  return std::string(path.c_str(), lastSeparator);
}

void attachProcess(HMODULE self) {
  try {
    ownFolder = folderOfModule(self);
    searchFolders.push_back(serviceBinFolder());
  } catch (const SkStatus&) {
    // No service folder is known: the search list stays empty.
  } catch (const std::bad_alloc&) {
    // Attaching must not fail the library's load; the search list stays empty.
  }
}

}  // namespace seekrelay
