// PlatformMutex: the operating system's plain lock (a critical section on Windows).
#pragma once

#include "base/dktypes.h"

class PlatformMutex {
 public:
  virtual ~PlatformMutex() = default;
  virtual MgErr Lock() = 0;
  virtual MgErr Unlock() = 0;

 protected:
  PlatformMutex() = default;
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;
};

// A new, initialised lock, or nullptr when it cannot be made.
PlatformMutex* CreatePlatformMutex();
// Removes and deletes the lock: the result of removing it (0).
MgErr DestroyPlatformMutex(PlatformMutex* mutex);
