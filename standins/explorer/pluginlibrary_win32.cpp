// Plug-ins as DLLs: LoadLibrary by path, exports under their decorated stdcall names.
#include "explorer/explorer.h"

#include <windows.h>

namespace explorer {
namespace {

// An export as its own function type. FARPROC is one fixed type, so the cast goes through the
// generic function pointer that converts to any other without a warning.
template <typename F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

PluginLibrary::PluginLibrary(const char* path) {
  HMODULE module = LoadLibraryA(path);
  module_ = module;
  if (!module) return;
  getProvider = Export<GetProvider>(module, "_pzGetProvider@8");
  getModuleInfo = Export<GetModuleInfo>(module, "_KVGetModuleInfo@8");
  setClassCreator = Export<SetClassCreator>(module, "_KVSetDKClassCreator@4");
}

PluginLibrary::~PluginLibrary() {
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

}  // namespace explorer
