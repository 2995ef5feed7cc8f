// Loaded modules through the dynamic linker.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "osdep/modules.h"
#include "osdep/systempath.h"

namespace kv::hbq::osdep {
namespace {

bool EndsWithDll(const char* name, std::size_t length) {
  return length > 4 && strcasecmp(name + length - 4, ".dll") == 0;
}

// The link's target in Windows form.
bool ReadLink(const char* link, WString* path) {
  for (std::size_t room = 256; room <= (1u << 20); room *= 2) {
    String buffer(room, '\0');
    ssize_t length = readlink(link, &buffer[0], room);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < room) {
      *path = WindowsPathOf(String(buffer.c_str(), static_cast<std::size_t>(length)));
      return true;
    }
  }
  return false;
}

// Whether the address lies in a loaded segment of the main program, the first object the
// dynamic linker reports.
bool InMainProgram(const void* address) {
  struct Search {
    std::uintptr_t address;
    bool found;
  } search{reinterpret_cast<std::uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (s->address >= start && s->address < start + segment.p_memsz) s->found = true;
        }
        return 1;  // only the first object, the main program
      },
      &search);
  return search.found;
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
  if (!module) return nullptr;
  void* symbol = dlsym(module, name);
  // The main program's handle searches every library loaded with it; keep what it defines.
  if (symbol && module == MainProgramModule() && !InMainProgram(symbol)) return nullptr;
  return symbol;
}

bool ModuleFileName(ModuleHandle module, WString* path) {
  if (!module || module == MainProgramModule()) return ReadLink("/proc/self/exe", path);
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) {
    return false;
  }
  char* resolved = realpath(map->l_name, nullptr);
  if (!resolved) return false;
  *path = WindowsPathOf(String(resolved));
  free(resolved);
  return true;
}

String PlatformLibraryName(const char* name) {
  std::size_t length = std::strlen(name);
  if (!EndsWithDll(name, length)) return String(name);
  const char* slash = std::strrchr(name, '/');
  std::size_t leaf = slash ? static_cast<std::size_t>(slash + 1 - name) : 0;
  String file(name, leaf);
  file.append("lib");
  file.append(name + leaf, length - leaf - 4);
  file.append(".so");
  return file;
}

ModuleHandle LoadModule(const WString& path, bool, std::int32_t* error) {
  constexpr std::int32_t kPathNotFound = 3;
  constexpr std::int32_t kModuleNotFound = 126;
  String systemPath;
  if (path.empty() || !SystemPathOf(path, &systemPath)) {
    *error = kPathNotFound;
    return nullptr;
  }
  // A bare name is looked up in the linker's search path, which holds no current folder.
  void* module = dlopen(PlatformLibraryName(systemPath.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) *error = kModuleNotFound;
  return module;
}

void ReleaseModule(ModuleHandle module) {
  if (module) dlclose(module);
}

void* FindSymbolOrError(ModuleHandle module, const char* name, std::int32_t* error) {
  constexpr std::int32_t kProcNotFound = 127;
  void* symbol = FindSymbol(module, name);
  if (!symbol) *error = kProcNotFound;
  return symbol;
}

}  // namespace kv::hbq::osdep
