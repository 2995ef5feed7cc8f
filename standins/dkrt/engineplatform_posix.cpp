// The main program's table and instance through the dynamic linker.
#include <dlfcn.h>

#include "engineplatform.h"

namespace dkrt {

const std::uintptr_t* MainProgramTable() {
  void* main = dlopen(nullptr, RTLD_NOW);
  if (!main) return nullptr;
  auto* table = static_cast<const std::uintptr_t*>(dlsym(main, "DKRTTable"));
  dlclose(main);
  return table;
}

void* MainProgramInstance() {
  void* main = dlopen(nullptr, RTLD_NOW);
  if (main) dlclose(main);
  return main;
}

}  // namespace dkrt
