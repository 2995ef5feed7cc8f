// Libraries through LoadLibrary; Wine's drive Z: is the Unix root.
#include <windows.h>

#include <string>

#include "libraryload.h"

namespace numora::testing {

void* LoadLibraryAt(const char* path) {
  std::string windowsPath = path;
  if (!windowsPath.empty() && windowsPath[0] == '/') windowsPath = "Z:" + windowsPath;
  for (char& c : windowsPath) {
    if (c == '/') c = '\\';
  }
  return LoadLibraryA(windowsPath.c_str());
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace numora::testing
