// The framework's critical-section lock and the module's provider lock.
#include "provider/syncobject.h"

namespace Toolyard {

bool CkvCS::Lock(std::uint32_t) {
  section_.Enter();
  return true;
}

void CkvCS::Unlock() { section_.Leave(); }

}  // namespace Toolyard

namespace pz {

namespace {
Toolyard::CkvCS gProviderLock;
}  // namespace

Toolyard::CkvCS& ProviderLock() { return gProviderLock; }

}  // namespace pz
