// Loaded modules through the Windows loader.
#include <windows.h>

#include "osdep/modules.h"

namespace kv::hbq::osdep {

ModuleHandle MainProgramModule() { return GetModuleHandleA(nullptr); }

ModuleHandle FindLoadedModule(const char* name) { return GetModuleHandleA(name); }

void* FindSymbol(ModuleHandle module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool ModuleFileName(ModuleHandle module, WString* path) {
  // The system cuts the path to the buffer without saying so but by filling it: grow until
  // the path fits with room to spare.
  for (DWORD room = MAX_PATH; room <= 32768 * 2; room *= 2) {
    WString buffer(room, u'\0');
    DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module),
                                      reinterpret_cast<wchar_t*>(&buffer[0]), room);
    if (length == 0) return false;
    if (length < room) {
      *path = WString(buffer.c_str(), length);
      return true;
    }
  }
  return false;
}

String PlatformLibraryName(const char* name) { return String(name); }

namespace {

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

bool IsBareName(const WString& path) {
  for (char16_t c : path.view()) {
    if (c == u'\\' || c == u'/' || c == u':') return false;
  }
  return true;
}

// The name in the given folder (with or without its trailing backslash).
HMODULE LoadFromFolder(const WString& folder, const WString& name) {
  if (folder.empty()) return nullptr;
  WString path(folder);
  if (path[path.length() - 1] != u'\\') path.append(1, u'\\');
  path.append(name);
  return LoadLibraryExW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
}

// A bare name from the application's folder and the system's, never the current folder.
HMODULE LoadBareName(const WString& name) {
  HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(name.c_str()), nullptr,
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A system that predates the safe search flags: try the two folders one by one.
  WString exe;
  if (ModuleFileName(nullptr, &exe)) {
    std::size_t slash = exe.rfind(u'\\');
    if (slash != WString::npos && (module = LoadFromFolder(exe.substr(0, slash), name))) {
      return module;
    }
  }
  wchar_t system[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadFromFolder(WString(reinterpret_cast<const char16_t*>(system), length), name);
}

}  // namespace

ModuleHandle LoadModule(const WString& path, bool alteredSearchPath, std::int32_t* error) {
  HMODULE module;
  if (IsBareName(path)) {
    module = LoadBareName(path);
  } else if (alteredSearchPath) {
    module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr,
                            LOAD_WITH_ALTERED_SEARCH_PATH);
  } else {
    module = LoadLibraryA(String(path).c_str());
  }
  if (!module) *error = static_cast<std::int32_t>(GetLastError());
  return module;
}

void ReleaseModule(ModuleHandle module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}

void* FindSymbolOrError(ModuleHandle module, const char* name, std::int32_t* error) {
  void* symbol = FindSymbol(module, name);
  if (!symbol) *error = static_cast<std::int32_t>(GetLastError());
  return symbol;
}

}  // namespace kv::hbq::osdep
