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

ModuleHandle ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &module)) {
    return nullptr;
  }
  return module;
}

String PlatformLibraryName(const char* name) { return String(name); }

}  // namespace kv::hbq::osdep
