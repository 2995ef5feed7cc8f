// CriticalSection over the system's critical section.
#include <windows.h>

#include "coretypes/criticalsection.h"

namespace kv::hbq {

struct CriticalSection::SystemLock {
  CRITICAL_SECTION section;
};

// The section is set up inside its heap block by the constructor, so every Enter finds it ready.
CriticalSection::CriticalSection() : lock_(new SystemLock) {
  InitializeCriticalSection(&lock_->section);
}

CriticalSection::~CriticalSection() {
  // The system's resources go first, then the block that holds the section.
  DeleteCriticalSection(&lock_->section);
  delete lock_;
}

void CriticalSection::Enter() { EnterCriticalSection(&lock_->section); }
void CriticalSection::Leave() { LeaveCriticalSection(&lock_->section); }

}  // namespace kv::hbq
