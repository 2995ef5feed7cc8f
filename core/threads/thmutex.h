// ThMutex (a benaphore over ThEvent) and ThEvent, the manager core's locks and events.
#pragma once

#include "base/dktypes.h"

struct ThMutexRec;
struct ThEventRec;
using ThMutex = ThMutexRec*;
using ThEvent = ThEventRec*;

extern "C" {
MgErr ThMutexCreate(ThMutex* out, const char* name);
void ThMutexDestroy(ThMutex m);
MgErr ThMutexAcquire(ThMutex m);
MgErr ThMutexRelease(ThMutex m);

MgErr ThEventCreate(ThEvent* out, const char* name, int32 initiallySignalled);
int32 ThEventSet(ThEvent e);
void ThEventWait(ThEvent e);
void ThEventDestroy(ThEvent e);
}

// Holds a ThMutex for a scope; an absent lock is a no-op.
class ThMutexLock {
 public:
  explicit ThMutexLock(ThMutex m) : m_(m) { ThMutexAcquire(m_); }
  ~ThMutexLock() { ThMutexRelease(m_); }
  ThMutexLock(const ThMutexLock&) = delete;
  ThMutexLock& operator=(const ThMutexLock&) = delete;

 private:
  ThMutex m_;
};
