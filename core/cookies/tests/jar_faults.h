// Test support: jar system calls that count what is outstanding and fail on request.
#pragma once

#include <set>
#include <vector>

#include "cookies/cookies.h"

// While alive, the cookie code allocates and locks through this object. One at a time.
class JarFaults {
 public:
  enum Call { kNewHandle, kResizeOrNewHandle, kNewPtr, kCreateLock, kCallKinds };

  JarFaults();
  ~JarFaults();
  JarFaults(const JarFaults&) = delete;
  JarFaults& operator=(const JarFaults&) = delete;

  // Makes the call that is `n` calls from now (0: the next one) fail, counting every kind.
  void FailAfter(int n) { failAt_ = calls_ + n; }
  // Makes every call of this kind fail until cleared.
  void FailEvery(Call kind, bool fail = true) { failKind_[kind] = fail; }

  int Calls() const { return calls_; }
  // Blocks and locks made through these calls and not yet released.
  size_t Handles() const { return handles_.size(); }
  size_t Pointers() const { return pointers_.size(); }
  size_t Locks() const { return locks_.size(); }
  bool NothingOutstanding() const {
    return handles_.empty() && pointers_.empty() && locks_.empty();
  }

 private:
  static DSHandle NewHandleClr(uint32 size);
  static MgErr DisposeHandle(DSHandle h);
  static MgErr ResizeOrNewHandle(DSHandle* h, uint32 size);
  static UPtr NewPtrClr(uint32 size);
  static MgErr DisposePtr(void* p);
  static MgErr CreateLock(ThMutex* lock, const char* name);
  static void DestroyLock(ThMutex lock);
  bool ShouldFail(Call kind);

  JarSystemCalls previous_;
  int calls_ = 0;
  int failAt_ = -1;
  bool failKind_[kCallKinds] = {};
  std::set<const void*> handles_;
  std::set<const void*> pointers_;
  std::set<const void*> locks_;
};

// The jar's cookie list, checked to be as large as the count it starts with.
std::vector<MCCookie> ListOf(MCJar jar);
