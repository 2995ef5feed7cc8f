// Resources without PE resources: no library holds any, and the plug-in's own string table
// is empty; a provider's own string and icon tables still answer.
#include "provider/resources.h"

#include <dlfcn.h>

#include <cstring>

#include "coretypes/codepage.h"

namespace pz {

namespace {

void* Library(const char*) { return nullptr; }
kv::hbq::WString String(void*, std::uint32_t) { return kv::hbq::WString(); }
HICON Icon(void*, std::uint32_t) { return nullptr; }

}  // namespace

kv::hbq::WString OwnModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&OwnModulePath), &info) || !info.dli_fname) {
    return kv::hbq::WString();
  }
  return kv::hbq::AnsiToWide(info.dli_fname, info.dli_fname + std::strlen(info.dli_fname));
}

const ResourceCalls& SystemResourceCalls() {
  static const ResourceCalls calls{&Library, &String, &Icon};
  return calls;
}

}  // namespace pz
