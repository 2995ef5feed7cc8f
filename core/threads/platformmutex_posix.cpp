// POSIX form of PlatformMutex: one pthread mutex.
#include <pthread.h>

#include <new>

#include "threads/platformmutex.h"

class PlatformMutexPosix final : public PlatformMutex {
 public:
  PlatformMutexPosix() = default;
  // Runs Delete, which does nothing when DestroyPlatformMutex has already called it, because that
  // call clears initialised_.
  ~PlatformMutexPosix() override { Delete(); }

  MgErr Init() {
    // Any failure of pthread_mutex_init becomes kMemFullErr, and initialised_ stays false, so
    // deleting the object afterwards never destroys an uninitialised mutex.
    if (pthread_mutex_init(&mutex_, nullptr) != 0) return kMemFullErr;
    initialised_ = true;
    return kNoErr;
  }
  MgErr Delete() {
    if (!initialised_) return kNoErr;
    // Cleared before the destroy, so a second Delete (the destructor's, after
    // DestroyPlatformMutex) returns kNoErr without destroying the mutex twice.
    initialised_ = false;
    return pthread_mutex_destroy(&mutex_) == 0 ? kNoErr : kBugErr;
  }
  // Any nonzero pthread result, from Lock or Unlock, is reported as kBugErr.
  MgErr Lock() override { return pthread_mutex_lock(&mutex_) == 0 ? kNoErr : kBugErr; }
  MgErr Unlock() override { return pthread_mutex_unlock(&mutex_) == 0 ? kNoErr : kBugErr; }

 private:
  pthread_mutex_t mutex_;
  bool initialised_ = false;
};

PlatformMutex* CreatePlatformMutex() {
  auto* mutex = new (std::nothrow) PlatformMutexPosix;
  if (mutex && mutex->Init() != kNoErr) {
    delete mutex;
    return nullptr;
  }
  return mutex;
}

MgErr DestroyPlatformMutex(PlatformMutex* mutex) {
  if (!mutex) return kNoErr;
  MgErr err = static_cast<PlatformMutexPosix*>(mutex)->Delete();
  delete mutex;
  return err;
}
