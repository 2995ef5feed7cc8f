#pragma once

#include <windows.h>

#include <string>

// The full path of a loaded module, or empty when no module of that name is loaded.
inline std::wstring LoadedModulePath(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(name);
  if (!module) return {};
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// The folder part of a path, without the trailing separator.
inline std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Case-insensitive path comparison, as the Windows file system does.
inline bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}
