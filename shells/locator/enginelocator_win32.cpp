// The engine search and load with the ANSI Windows calls. Every value read is bounded to its
// buffer and terminated; a value that does not fit is skipped, never cut into another folder.
#include <windows.h>

#include <cctype>
#include <cstring>

#include "locator/enginelocator.h"

namespace dk::shells {
namespace {

constexpr char kIniSection[] = "DKRT";
constexpr char kIniKey[] = "DLLPath";
constexpr char kEngineKey[] = "SOFTWARE\\Kelvaro\\Dravik Run-Time\\";
constexpr char kPathValue[] = "Path";
constexpr char kProgramFilesPattern[] = "%ProgramFiles%\\Kelvaro\\Shared\\Dravik Run-Time\\";
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kProgramFilesValue[] = "ProgramFilesDir";
constexpr char kEngineSubfolder[] = "\\Kelvaro\\Shared\\Dravik Run-Time\\";
constexpr char kDefaultEngineFolder[] = "c:\\Program Files\\Kelvaro\\Shared\\Dravik Run-Time\\";

bool IsAbsoluteFolder(const char* folder) {
  bool drive = std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
               (folder[2] == '\\' || folder[2] == '/');
  bool share = (folder[0] == '\\' || folder[0] == '/') && (folder[1] == '\\' || folder[1] == '/');
  return drive || share;
}

// Joins the parts into out (kPathChars); false when they do not fit.
bool Join(char* out, const char* first, const char* second = "", const char* third = "") {
  size_t a = std::strlen(first), b = std::strlen(second), c = std::strlen(third);
  if (a + b + c >= static_cast<size_t>(kPathChars)) return false;
  std::memmove(out, first, a);
  std::memcpy(out + a, second, b);
  std::memcpy(out + a + b, third, c);
  out[a + b + c] = '\0';
  return true;
}

// A folder from the ini file or the registry: an absolute one as it is, a plain relative one
// below the program's folder (none: skipped); one relative to the current drive's root or to
// a drive's current directory is skipped.
bool ResolveFolder(const char* value, const char* programFolder, char* out) {
  if (!value[0]) return false;
  if (IsAbsoluteFolder(value)) return Join(out, value);
  if (value[0] == '\\' || value[0] == '/' || value[1] == ':' || !programFolder) return false;
  return Join(out, programFolder, "\\", value);
}

// A text value of the key, terminated, into out (kPathChars); REG_EXPAND_SZ expanded. False
// when the key or value is absent, of another type, or longer than the buffer.
bool ReadRegistryFolder(const char* keyName, const char* valueName, char* out) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  // One byte beyond the buffer, so that a value of kPathChars bytes without its terminator can
  // still be terminated.
  char value[kPathChars + 1];
  DWORD type = 0;
  DWORD size = kPathChars;
  LSTATUS status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  value[size] = '\0';
  if (type == REG_SZ) return Join(out, value);
  DWORD expanded = ExpandEnvironmentStringsA(value, out, kPathChars);
  return expanded != 0 && expanded <= static_cast<DWORD>(kPathChars);
}

bool TryFolder(char* folder, const char* libraryName, char* pathOut) {
  if (!folderHasLibrary(folder, libraryName)) return false;
  std::strcpy(pathOut, folder);
  return true;
}

// The program-files folder of the engine's version: from %ProgramFiles%, else the registry's
// ProgramFilesDir, else the built-in default.
bool ProgramFilesEngineFolder(const char* engineVersion, char* out) {
  char base[kPathChars];
  DWORD n = ExpandEnvironmentStringsA(kProgramFilesPattern, base, kPathChars);
  if (n == 0 || n > static_cast<DWORD>(kPathChars) || base[0] == '%') {
    char programFiles[kPathChars];
    if (!ReadRegistryFolder(kWindowsKey, kProgramFilesValue, programFiles) ||
        !Join(base, programFiles, kEngineSubfolder)) {
      Join(base, kDefaultEngineFolder);
    }
  }
  return Join(out, base, engineVersion);
}

}  // namespace

bool folderHasLibrary(char* folder, const char* libraryName) {
  if (!folder[0] || !IsAbsoluteFolder(folder)) return false;
  size_t length = std::strlen(folder);
  if (length + std::strlen(libraryName) >= static_cast<size_t>(kPathChars)) return false;
  std::strcpy(folder + length, libraryName);
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::int32_t findRuntimeEngineFor(const char* programPath, const char* libraryName, char* pathOut,
                                  const char* engineVersion) {
  char folder[kPathChars];
  char programFolder[kPathChars];
  const char* ownFolder = nullptr;
  if (programPath && Join(programFolder, programPath)) {
    if (char* slash = std::strrchr(programFolder, '\\')) {
      *slash = '\0';
      ownFolder = programFolder;
    }
    size_t length = std::strlen(programPath);
    char ini[kPathChars];
    char value[kPathChars];
    if (length >= 4 && Join(ini, programPath)) {
      std::memcpy(ini + length - 4, ".ini", 4);
      // A value that fills the buffer may have been cut: it is skipped.
      DWORD n = GetPrivateProfileStringA(kIniSection, kIniKey, "", value, kPathChars, ini);
      if (n > 0 && n < static_cast<DWORD>(kPathChars - 1) && ResolveFolder(value, ownFolder, folder) &&
          TryFolder(folder, libraryName, pathOut)) {
        return 0;
      }
    }
    if (ownFolder && Join(folder, ownFolder) && TryFolder(folder, libraryName, pathOut)) return 0;
  }

  char keyName[kPathChars];
  char value[kPathChars];
  if (Join(keyName, kEngineKey, engineVersion) && ReadRegistryFolder(keyName, kPathValue, value) &&
      ResolveFolder(value, ownFolder, folder) && TryFolder(folder, libraryName, pathOut)) {
    return 0;
  }

  if (ProgramFilesEngineFolder(engineVersion, folder) && TryFolder(folder, libraryName, pathOut)) {
    return 0;
  }

  Join(pathOut, libraryName + 1);
  return kErrorDllNotFound;
}

std::int32_t findRuntimeEngine(const char* libraryName, char* pathOut, const char* engineVersion) {
  char program[kPathChars];
  DWORD n = GetModuleFileNameA(nullptr, program, kPathChars);
  // A path that fills the buffer was cut short: it counts as unreadable.
  bool readable = n > 0 && n < static_cast<DWORD>(kPathChars);
  return findRuntimeEngineFor(readable ? program : nullptr, libraryName, pathOut, engineVersion);
}

std::int32_t loadRuntimeEngine(const char* libraryName, ModuleHandle* moduleOut, char* pathOut,
                               const char* engineVersion) {
  char found[kPathChars];
  std::int32_t error = findRuntimeEngine(libraryName, found, engineVersion);
  if (error == kErrorDllNotFound) return error;
  std::strcpy(pathOut, found);
  HMODULE module = LoadLibraryExA(found, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  *moduleOut = module;
  return module ? 0 : static_cast<std::int32_t>(GetLastError());
}

}  // namespace dk::shells
