// Windows side of the symbol lookup: the system's debugging help library, loaded on first use
// and kept for the life of the process; its module table as the fallback.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "diagnostics/stackdecoder.h"

namespace {

// The first, fixed-size form of the library's module information.
struct ModuleInfo {
  DWORD sizeOfStruct;
  DWORD baseOfImage;
  DWORD imageSize;
  DWORD timeDateStamp;
  DWORD checkSum;
  DWORD numSyms;
  DWORD symType;
  CHAR moduleName[32];
  CHAR imageName[256];
  CHAR loadedImageName[256];
};
static_assert(sizeof(ModuleInfo) == 572);

constexpr DWORD kMaxSymbolName = 80;
// The library's size of the symbol structure with a one-character name.
constexpr DWORD kSymbolHeaderSize = 24;
struct SymbolInfo {
  DWORD sizeOfStruct;
  DWORD address;
  DWORD size;
  DWORD flags;
  DWORD maxNameLength;
  CHAR name[kMaxSymbolName + 1];
};

using SymInitializeFn = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using SymGetModuleInfoFn = BOOL(WINAPI*)(HANDLE, DWORD, ModuleInfo*);
using SymGetSymFromAddrFn = BOOL(WINAPI*)(HANDLE, DWORD, PDWORD, SymbolInfo*);
using ModuleCallback = BOOL(CALLBACK*)(PCSTR, ULONG, ULONG, PVOID);
using EnumerateLoadedModulesFn = BOOL(WINAPI*)(HANDLE, ModuleCallback, PVOID);
using SymLoadModuleFn = DWORD(WINAPI*)(HANDLE, HANDLE, PCSTR, PCSTR, DWORD, DWORD);

// The entry points for one mode; replaced when another mode is asked for.
struct SymbolAccess {
  int32 mode = -1;
  HANDLE process = nullptr;
  SymInitializeFn symInitialize = nullptr;
  SymGetModuleInfoFn symGetModuleInfo = nullptr;
  SymGetSymFromAddrFn symGetSymFromAddr = nullptr;
  EnumerateLoadedModulesFn enumerateLoadedModules = nullptr;
  SymLoadModuleFn symLoadModule = nullptr;
};

struct ModuleEntry {
  char name[256];
  uintptr_t base;
  uintptr_t size;
};

constexpr int kMaxModules = 1000;

// Both live for the process and are used only under the decoder's lock.
SymbolAccess gAccess;
ModuleEntry gModules[kMaxModules];
int gModuleCount = 0;
bool gModulesFilled = false;

template <typename Fn>
Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void CopyText(char* dst, size_t size, const char* src) {
  const size_t n = std::min(std::strlen(src), size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

const SymbolAccess& AccessFor(int32 mode) {
  if (gAccess.mode == mode) return gAccess;
  gAccess = SymbolAccess{};
  gAccess.mode = mode;
  gAccess.process = GetCurrentProcess();
  // Only the system folder is searched: a copy planted beside the program or in the current
  // folder is never loaded.
  HMODULE library = LoadLibraryExA("dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return gAccess;
  gAccess.symInitialize = Entry<SymInitializeFn>(library, "SymInitialize");
  gAccess.symGetModuleInfo = Entry<SymGetModuleInfoFn>(library, "SymGetModuleInfo");
  if (mode != 1) gAccess.symGetSymFromAddr = Entry<SymGetSymFromAddrFn>(library, "SymGetSymFromAddr");
  gAccess.enumerateLoadedModules =
      Entry<EnumerateLoadedModulesFn>(library, "EnumerateLoadedModules");
  gAccess.symLoadModule = Entry<SymLoadModuleFn>(library, "SymLoadModule");
  if (!gAccess.symInitialize) return gAccess;
  if (mode == 2) {
    gAccess.symInitialize(gAccess.process, nullptr, FALSE);
    char exe[400];
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (gAccess.symLoadModule && n > 0 && n < sizeof exe) {
      gAccess.symLoadModule(gAccess.process, nullptr, exe, nullptr, 0, 0);
    }
  } else {
    gAccess.symInitialize(gAccess.process, nullptr, TRUE);
  }
  return gAccess;
}

BOOL CALLBACK AddModule(PCSTR name, ULONG base, ULONG size, PVOID) {
  if (gModuleCount >= kMaxModules) return FALSE;
  ModuleEntry& entry = gModules[gModuleCount++];
  CopyText(entry.name, sizeof entry.name, name ? name : "");
  entry.base = base;
  entry.size = size;
  return TRUE;
}

}  // namespace

namespace dk::platform {

void DescribeCodeAddress(int32 mode, uintptr_t address, char* module, size_t moduleSize,
                         char* symbol, size_t symbolSize, uintptr_t* displacement) {
  const SymbolAccess& access = AccessFor(mode);
  ModuleInfo info{};
  info.sizeOfStruct = sizeof info;
  bool lookUpSymbol = true;
  if (access.symGetModuleInfo &&
      access.symGetModuleInfo(access.process, static_cast<DWORD>(address), &info)) {
    info.moduleName[sizeof info.moduleName - 1] = '\0';
    CopyText(module, moduleSize, info.moduleName);
  } else {
    if (!gModulesFilled) {
      gModulesFilled = true;
      if (access.enumerateLoadedModules) {
        access.enumerateLoadedModules(access.process, &AddModule, nullptr);
      }
    }
    for (int i = 0; i < gModuleCount; ++i) {
      if (address - gModules[i].base < gModules[i].size) {
        CopyText(module, moduleSize, gModules[i].name);
        *displacement = address - gModules[i].base;
        lookUpSymbol = false;
        break;
      }
    }
  }
  if (!lookUpSymbol) return;
  *displacement = 0;
  SymbolInfo sym{};
  sym.sizeOfStruct = kSymbolHeaderSize;
  sym.maxNameLength = kMaxSymbolName;
  DWORD offset = 0;
  if (access.symGetSymFromAddr &&
      access.symGetSymFromAddr(access.process, static_cast<DWORD>(address), &offset, &sym)) {
    sym.name[kMaxSymbolName] = '\0';
    CopyText(symbol, symbolSize, sym.name);
    *displacement = offset;
  }
}

}  // namespace dk::platform
