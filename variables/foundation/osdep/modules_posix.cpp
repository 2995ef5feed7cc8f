// Loaded modules through the dynamic linker.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "osdep/modules.h"

namespace kv::hbq::osdep {
namespace {

bool EndsWithDll(const char* name, std::size_t length) {
  return length > 4 && strcasecmp(name + length - 4, ".dll") == 0;
}

bool ReadLink(const char* link, WString* path) {
  for (std::size_t room = 256; room <= (1u << 20); room *= 2) {
    String buffer(room, '\0');
    ssize_t length = readlink(link, &buffer[0], room);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < room) {
      *path = WString(String(buffer.c_str(), static_cast<std::size_t>(length)));
      return true;
    }
  }
  return false;
}

}  // namespace

ModuleHandle MainProgramModule() {
  // The handle of the main program stays valid for the life of the process.
  static void* const main = dlopen(nullptr, RTLD_NOW);
  return main;
}

ModuleHandle FindLoadedModule(const char* name) {
  String file = PlatformLibraryName(name);
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // The reference taken here is given back at once: like GetModuleHandle, the answer does not
  // keep the module loaded.
  if (module) dlclose(module);
  return module;
}

void* FindSymbol(ModuleHandle module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

bool ModuleFileName(ModuleHandle module, WString* path) {
  if (!module || module == MainProgramModule()) return ReadLink("/proc/self/exe", path);
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) {
    return false;
  }
  char* resolved = realpath(map->l_name, nullptr);
  if (!resolved) return false;
  *path = WString(String(resolved));
  free(resolved);
  return true;
}

ModuleHandle ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  void* module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (module) dlclose(module);
  return module;
}

String PlatformLibraryName(const char* name) {
  std::size_t length = std::strlen(name);
  if (!EndsWithDll(name, length) || std::strchr(name, '/') || std::strchr(name, '\\')) {
    return String(name);
  }
  String file("lib");
  file.append(name, length - 4);
  file.append(".so");
  return file;
}

}  // namespace kv::hbq::osdep
