// Resources without PE resources: no library holds any, and the plug-in's own string table
// is empty; a provider's own string and icon tables still answer.
#include "provider/resources.h"

namespace pz {

namespace {

void* Library(const char*) { return nullptr; }
kv::hbq::WString String(void*, std::uint32_t) { return kv::hbq::WString(); }
HICON Icon(void*, std::uint32_t) { return nullptr; }

}  // namespace

const ResourceCalls& SystemResourceCalls() {
  static const ResourceCalls calls{&Library, &String, &Icon};
  return calls;
}

}  // namespace pz
