// Resources on Windows: LoadStringA and LoadImageA on the plug-in's module or on a resource
// library, which is loaded once and kept.

#include <map>
#include <mutex>
#include <string>

#include "coretypes/codepage.h"
#include "provider/resources.h"

// The system headers come last: their result-code macros would hide our constants.
#include <windows.h>

namespace pz {

namespace {

HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

// A shared icon lives as long as its library, so a library once loaded is never freed:
// freeing it at our own unload would run inside the loader's detach, and the process's end
// releases it anyway. The search leaves out the current directory, where anyone may put a
// library of that name.
void* Library(const char* name) {
  static std::mutex lock;
  static std::map<std::string, HMODULE> loaded;
  std::lock_guard<std::mutex> hold(lock);
  auto it = loaded.find(name);
  if (it != loaded.end()) return it->second;
  HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module) loaded.emplace(name, module);
  return module;
}

kv::hbq::WString String(void* library, std::uint32_t id) {
  HMODULE module = library ? static_cast<HMODULE>(library) : OwnModule();
  char buffer[1024];
  int length = LoadStringA(module, id, buffer, sizeof buffer);
  if (length <= 0) return kv::hbq::WString();
  return kv::hbq::AnsiToWide(buffer, buffer + length);
}

HICON Icon(void* library, std::uint32_t id) {
  HMODULE module = library ? static_cast<HMODULE>(library) : OwnModule();
  return static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id & 0xFFFF), IMAGE_ICON,
                                       GetSystemMetrics(SM_CXSMICON),
                                       GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

}  // namespace

kv::hbq::WString OwnModulePath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(OwnModule(), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return kv::hbq::WString();
  return kv::hbq::AnsiToWide(path, path + length);
}

const ResourceCalls& SystemResourceCalls() {
  static const ResourceCalls calls{&Library, &String, &Icon};
  return calls;
}

}  // namespace pz
