// The records behind ThMutex and ThEvent, and the benaphore's steps written out inline for
// the manager core's own locks, which take and release them without a call.
#pragma once

#include <atomic>
#include <cstddef>

#include "base/dktypes.h"
#include "threads/platformevent.h"
#include "threads/thmutex.h"

class AllocTracker;

constexpr uint32 FourCharCode(const char (&c)[5]) {
  return (uint32{static_cast<uint8>(c[0])} << 24) | (uint32{static_cast<uint8>(c[1])} << 16) |
         (uint32{static_cast<uint8>(c[2])} << 8) | uint32{static_cast<uint8>(c[3])};
}

constexpr uint32 kThMutexTag = FourCharCode("Mutx");
constexpr uint32 kThEventTag = FourCharCode("Evnt");
constexpr size_t kThNameCapacity = 256;  // 255 characters and a terminator

// Where a lock was last taken or given back: diagnostic only, written with plain stores by
// the thread that holds the lock.
struct ThCallSite {
  void* returnAddress;
  void* frame;
};

struct ThMutexRec {
  // -1 free, 0 held, n > 0 held with n threads waiting or about to wait.
  std::atomic<int32> count;
  ThEvent event;
  uint32 tag;
  ThCallSite owner;
  ThCallSite releaser;
  char name[kThNameCapacity];
};

struct ThEventRec {
  uint32 tag;
  PlatformEvent* event;
  char name[kThNameCapacity];
};

static_assert(std::atomic<int32>::is_always_lock_free);
static_assert(sizeof(std::atomic<int32>) == 4);
// The host's field order; on win32 (32-bit pointers) the exact offsets.
static_assert(offsetof(ThMutexRec, count) == 0);
static_assert(offsetof(ThEventRec, tag) == 0);
static_assert(sizeof(void*) != 4 || (offsetof(ThMutexRec, event) == 4 && offsetof(ThMutexRec, tag) == 8 &&
                                     offsetof(ThMutexRec, owner) == 12 &&
                                     offsetof(ThMutexRec, releaser) == 20 &&
                                     offsetof(ThMutexRec, name) == 28 && sizeof(ThMutexRec) == 284));
static_assert(sizeof(void*) != 4 || (offsetof(ThEventRec, event) == 4 &&
                                     offsetof(ThEventRec, name) == 8 && sizeof(ThEventRec) == 264));

namespace dk::threads {

// The leak trackers of the mutex and event services (none while the service is stopped):
// each swap installs a tracker and gives back the previous one.
AllocTracker* ExchangeMutexTracker(AllocTracker* tracker);
AllocTracker* ExchangeEventTracker(AllocTracker* tracker);

// The fatal stop for a damaged lock: a severity-4 report (the terminate hook).
void ReportDamagedMutex(const char* operation);

// Benaphore acquire: one interlocked increment when the lock is free, else a wait on its event.
inline void AcquireMutex(ThMutex m, void* returnAddress, void* frame) {
  if (!m) return;
  if (m->tag != kThMutexTag || m->count.load(std::memory_order_relaxed) < -1) {
    ReportDamagedMutex("ThMutexAcquire");
    return;
  }
  if (m->count.fetch_add(1, std::memory_order_acq_rel) + 1 != 0) ThEventWait(m->event);
  m->owner = {returnAddress, frame};
}

// Benaphore release: one interlocked decrement; a result of 0 or more means an acquirer has
// counted itself in, and exactly one of them is let through.
inline void ReleaseMutex(ThMutex m, void* returnAddress, void* frame) {
  if (!m) return;
  if (m->tag != kThMutexTag || m->count.load(std::memory_order_relaxed) < 0) {
    ReportDamagedMutex("ThMutexRelease");
    return;
  }
  m->releaser = {returnAddress, frame};
  if (m->count.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0) ThEventSet(m->event);
}

// The core's own scoped lock over the inline steps; an absent lock is a no-op.
class CoreLock {
 public:
  explicit CoreLock(ThMutex m) : m_(m) {
    AcquireMutex(m_, __builtin_return_address(0), __builtin_frame_address(0));
  }
  ~CoreLock() { ReleaseMutex(m_, __builtin_return_address(0), __builtin_frame_address(0)); }
  CoreLock(const CoreLock&) = delete;
  CoreLock& operator=(const CoreLock&) = delete;

 private:
  ThMutex m_;
};

}  // namespace dk::threads
