// Windows form of PlatformEvent: a flag word and a waiter count in front of an auto-reset
// Windows event, so that a Set with nobody waiting makes no system call.
#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <new>

#include "threads/platformevent.h"

namespace {

constexpr uint16 kNotSignalled = 1;

// Milliseconds left of a finite wait that began at start; INFINITE for no limit.
DWORD Remaining(int32 timeoutMs, ULONGLONG start) {
  if (timeoutMs < 0) return INFINITE;
  ULONGLONG elapsed = GetTickCount64() - start;
  return elapsed >= static_cast<ULONGLONG>(timeoutMs) ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
}

}  // namespace

class PlatformEventMSWin final : public PlatformEvent {
 public:
  PlatformEventMSWin() = default;
  ~PlatformEventMSWin() override { Close(); }

  MgErr Create(bool initiallySignalled) {
    flags_.store(initiallySignalled ? 0 : kNotSignalled);
    waiters_.store(0);
    handle_ = CreateEventW(nullptr, FALSE, initiallySignalled ? TRUE : FALSE, nullptr);
    return handle_ ? kNoErr : kMemFullErr;
  }

  MgErr Close() {
    if (!handle_) return kNoErr;
    BOOL closed = CloseHandle(handle_);
    handle_ = nullptr;
    return closed ? kNoErr : kBugErr;
  }

  int32 Set() override {
    // The clear and the waiter count are both sequentially consistent: either this Set sees
    // the waiter, or the waiter's test-and-set after counting itself sees the clear bit.
    flags_.fetch_and(static_cast<uint16>(~kNotSignalled));
    if (waiters_.load() == 0) return 0;
    SetEvent(handle_);
    return 1;
  }

  int32 TryWait() override { return (flags_.fetch_or(kNotSignalled) & kNotSignalled) ? 0 : 1; }

  MgErr Wait(int32 timeoutMs) override {
    const ULONGLONG start = GetTickCount64();
    waiters_.fetch_add(1);
    MgErr result = kNoErr;
    while (!TryWait()) {
      dk::threads::detail::CountSystemWait();
      DWORD w = WaitForSingleObject(handle_, Remaining(timeoutMs, start));
      if (w == WAIT_OBJECT_0) continue;
      result = (w == WAIT_TIMEOUT) ? 1 : 2;
      // A signal may have come in just before the time ran out: take it rather than lose it.
      if (result == 1 && TryWait()) result = kNoErr;
      break;
    }
    waiters_.fetch_sub(1);
    return result;
  }

  MgErr WaitWithOptions(int32, uint32, int32*) override { return kMemFullErr; }

  MgErr WaitEither(PlatformEvent* other, bool withMessages, int32 timeoutMs, int32* wasMessage,
                   int32* otherSignalled) override {
    if (wasMessage) *wasMessage = 0;
    if (otherSignalled) *otherSignalled = 0;
    // Every event of this build is a PlatformEventMSWin.
    auto* second = static_cast<PlatformEventMSWin*>(other);
    const ULONGLONG start = GetTickCount64();
    waiters_.fetch_add(1);
    if (second) second->waiters_.fetch_add(1);
    HANDLE handles[2] = {handle_, second ? second->handle_ : nullptr};
    const DWORD count = second ? 2 : 1;
    MgErr result = kNoErr;
    for (;;) {
      if (TryWait()) break;
      if (second && second->TryWait()) {
        if (otherSignalled) *otherSignalled = 1;
        break;
      }
      dk::threads::detail::CountSystemWait();
      DWORD limit = Remaining(timeoutMs, start);
      DWORD w = withMessages ? MsgWaitForMultipleObjects(count, handles, FALSE, limit, QS_ALLINPUT)
                             : WaitForMultipleObjects(count, handles, FALSE, limit);
      if (w == WAIT_TIMEOUT) {
        result = 1;
        break;
      }
      if (withMessages && w == WAIT_OBJECT_0 + count) {
        if (wasMessage) *wasMessage = 1;
        break;
      }
      if (w >= WAIT_OBJECT_0 + count) {
        result = 2;
        break;
      }
    }
    if (second) second->waiters_.fetch_sub(1);
    waiters_.fetch_sub(1);
    return result;
  }

  MgErr Statistics(int32* count, double* t1, double* t2, double* t3, double* t4) override {
    for (double* t : {t1, t2, t3, t4})
      if (t) *t = 0;
    if (count) *count = 0;
    return kNoErr;
  }

 private:
  std::atomic<int32> waiters_{0};
  std::atomic<uint16> flags_{kNotSignalled};
  HANDLE handle_ = nullptr;
};

PlatformEvent* CreatePlatformEvent(bool initiallySignalled) {
  auto* event = new (std::nothrow) PlatformEventMSWin;
  if (!event) return nullptr;
  if (event->Create(initiallySignalled) != kNoErr) {
    delete event;
    return nullptr;
  }
  return event;
}

MgErr DestroyPlatformEvent(PlatformEvent* event) {
  if (!event) return kNoErr;
  MgErr err = static_cast<PlatformEventMSWin*>(event)->Close();
  delete event;
  return err;
}
