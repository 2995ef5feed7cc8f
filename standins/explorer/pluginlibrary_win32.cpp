// Plug-ins as DLLs: LoadLibrary by path, exports under their decorated stdcall names.
#include "explorer/explorer.h"

#include <windows.h>

namespace explorer {

PluginLibrary::PluginLibrary(const char* path) {
  HMODULE module = LoadLibraryA(path);
  module_ = module;
  if (!module) return;
  getProvider = reinterpret_cast<GetProvider>(GetProcAddress(module, "_pzGetProvider@8"));
  getModuleInfo = reinterpret_cast<GetModuleInfo>(GetProcAddress(module, "_KVGetModuleInfo@8"));
  setClassCreator =
      reinterpret_cast<SetClassCreator>(GetProcAddress(module, "_KVSetDKClassCreator@4"));
}

PluginLibrary::~PluginLibrary() {
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

}  // namespace explorer
