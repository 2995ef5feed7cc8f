// CriticalSection, the re-entrant lock of every lock in the foundation, and its scope guards.
#pragma once

#include "coretypes/noncopyable.h"

namespace kv::hbq {

// The system's critical section (a recursive mutex elsewhere), allocated from the ordinary
// heap. The owning thread may enter again; each Enter is matched by one Leave.
class CriticalSection : Noncopyable {
 public:
  CriticalSection();
  ~CriticalSection();
  void Enter();
  void Leave();

 private:
  struct SystemLock;
  SystemLock* lock_;
};

// Holds the lock for a scope.
class ScopedLock : Noncopyable {
 public:
  explicit ScopedLock(CriticalSection& lock) : lock_(&lock) { lock_->Enter(); }
  ~ScopedLock() { lock_->Leave(); }

 private:
  CriticalSection* lock_;
};

// Gives up a lock that the caller holds for the length of a scope.
class ScopedUnlock : Noncopyable {
 public:
  explicit ScopedUnlock(CriticalSection& lock) : lock_(&lock) { lock_->Leave(); }
  ~ScopedUnlock() { lock_->Enter(); }

 private:
  CriticalSection* lock_;
};

}  // namespace kv::hbq
