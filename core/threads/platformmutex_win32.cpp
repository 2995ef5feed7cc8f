// Windows form of PlatformMutex: one critical section.
#include <windows.h>

#include <new>

#include "threads/platformmutex.h"

class PlatformMutexMSWin final : public PlatformMutex {
 public:
  PlatformMutexMSWin() = default;
  // Delete is a no-op here after DestroyPlatformMutex, since its Delete call has already cleared
  // initialised_.
  ~PlatformMutexMSWin() override { Delete(); }

  MgErr Init() {
    // InitializeCriticalSection gives no status, so Init always reports kNoErr and
    // CreatePlatformMutex fails only when the allocation does.
    InitializeCriticalSection(&section_);
    initialised_ = true;
    return kNoErr;
  }
  MgErr Delete() {
    if (initialised_) DeleteCriticalSection(&section_);
    initialised_ = false;
    return kNoErr;
  }
  // Lock and Unlock report kNoErr in every case; a critical section may be entered again by the
  // thread that already owns it.
  MgErr Lock() override {
    EnterCriticalSection(&section_);
    return kNoErr;
  }
  MgErr Unlock() override {
    LeaveCriticalSection(&section_);
    return kNoErr;
  }

 private:
  CRITICAL_SECTION section_{};
  bool initialised_ = false;
};

PlatformMutex* CreatePlatformMutex() {
  auto* mutex = new (std::nothrow) PlatformMutexMSWin;
  if (mutex) mutex->Init();
  return mutex;
}

MgErr DestroyPlatformMutex(PlatformMutex* mutex) {
  if (!mutex) return kNoErr;
  MgErr err = static_cast<PlatformMutexMSWin*>(mutex)->Delete();
  delete mutex;
  return err;
}
