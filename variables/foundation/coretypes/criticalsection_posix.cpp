// CriticalSection over a recursive mutex, re-entrant like the Windows critical section.
#include <mutex>

#include "coretypes/criticalsection.h"

namespace kv::hbq {

struct CriticalSection::SystemLock {
  std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : lock_(new SystemLock) {}
CriticalSection::~CriticalSection() { delete lock_; }

void CriticalSection::Enter() { lock_->mutex.lock(); }
void CriticalSection::Leave() { lock_->mutex.unlock(); }

}  // namespace kv::hbq
