// Plug-ins as shared objects: dlopen by path, exports under their plain names.
#include <dlfcn.h>

#include "explorer/explorer.h"

namespace explorer {

PluginLibrary::PluginLibrary(const char* path) {
  module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module_) return;
  getProvider = reinterpret_cast<GetProvider>(dlsym(module_, "pzGetProvider"));
  getModuleInfo = reinterpret_cast<GetModuleInfo>(dlsym(module_, "KVGetModuleInfo"));
  setClassCreator = reinterpret_cast<SetClassCreator>(dlsym(module_, "KVSetDKClassCreator"));
}

PluginLibrary::~PluginLibrary() {
  if (module_) dlclose(module_);
}

}  // namespace explorer
