// The framework's locks, and ProviderLock, the module's lock of the provider singleton.
#pragma once

#include <cstdint>

#include "coretypes/criticalsection.h"

namespace Toolyard {

class CkvSyncObject {
 public:
  virtual ~CkvSyncObject() = default;
  // True once the lock is held.
  virtual bool Lock(std::uint32_t timeoutMs) = 0;
  virtual void Unlock() = 0;
};

// A critical section; Lock ignores the timeout and always succeeds.
class CkvCS final : public CkvSyncObject {
 public:
  bool Lock(std::uint32_t timeoutMs) override;
  void Unlock() override;

 private:
  kv::hbq::CriticalSection section_;
};

// Holds a lock for a scope, taken with an infinite timeout.
class CkvLockHolder {
 public:
  explicit CkvLockHolder(CkvSyncObject& lock) : lock_(lock) { lock_.Lock(0xFFFFFFFFu); }
  ~CkvLockHolder() { lock_.Unlock(); }
  CkvLockHolder(const CkvLockHolder&) = delete;
  CkvLockHolder& operator=(const CkvLockHolder&) = delete;

 private:
  CkvSyncObject& lock_;
};

}  // namespace Toolyard

namespace pz {

// Guards the default-provider slot; lives from module load to unload.
Toolyard::CkvCS& ProviderLock();

}  // namespace pz
