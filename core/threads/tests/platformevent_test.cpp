// The platform event and mutex of this build: consume-one-signal semantics, timeouts,
// waiting on either of two events, and the plain lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "threads/platformevent.h"
#include "threads/platformmutex.h"

namespace {

struct EventDeleter {
  // Checks, as each EventPtr goes away, that destruction reports kNoErr; unique_ptr does not call
  // the deleter for a null pointer.
  void operator()(PlatformEvent* e) const { EXPECT_EQ(DestroyPlatformEvent(e), kNoErr); }
};
using EventPtr = std::unique_ptr<PlatformEvent, EventDeleter>;

EventPtr NewEvent(bool signalled) {
  EventPtr e(CreatePlatformEvent(signalled));
  EXPECT_NE(e, nullptr);
  return e;
}

}  // namespace

TEST(PlatformEvent, InitialStateAndTryWait) {
  EventPtr on = NewEvent(true);
  EventPtr off = NewEvent(false);
  // A signalled event gives up its signal once: the first TryWait takes it (1), the second finds
  // none (0).
  EXPECT_EQ(on->TryWait(), 1);
  EXPECT_EQ(on->TryWait(), 0);
  EXPECT_EQ(off->TryWait(), 0);
  // Set returns 0 because no thread is waiting, yet the signal is kept, as the next TryWait shows.
  EXPECT_EQ(off->Set(), 0);
  EXPECT_EQ(off->TryWait(), 1);
}

TEST(PlatformEvent, FiniteWaitTimesOutAndSignalledWaitReturnsAtOnce) {
  EventPtr e = NewEvent(false);
  // 30 ms with no signal ends in the timeout result 1.
  EXPECT_EQ(e->Wait(30), 1);
  e->Set();
  // A zero timeout still takes a signal that is already there; having consumed it, the next zero
  // wait times out.
  EXPECT_EQ(e->Wait(0), kNoErr);
  EXPECT_EQ(e->Wait(0), 1);
}

TEST(PlatformEvent, EachSetLetsExactlyOneWaiterThrough) {
  constexpr int kWaiters = 4;
  EventPtr e = NewEvent(false);
  std::atomic<int> through{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kWaiters; ++i)
    threads.emplace_back([&] {
      if (e->Wait(-1) == kNoErr) ++through;
    });
  // Each round sets once and waits up to ten seconds for exactly one more waiter; a Set that let
  // two through would push the count past i.
  for (int i = 1; i <= kWaiters; ++i) {
    e->Set();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (through.load() < i && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_EQ(through.load(), i);
  }
  for (auto& t : threads) t.join();
  // Four Sets consumed by four waiters leave no signal behind.
  EXPECT_EQ(e->TryWait(), 0);
}

TEST(PlatformEvent, WaitEitherTakesThisOrTheOther) {
  EventPtr a = NewEvent(false);
  EventPtr b = NewEvent(false);
  int32 message = -1, other = -1;
  // Neither event is set, so the 20 ms wait times out with 1; both out values, seeded with -1, are
  // reset to 0 first.
  EXPECT_EQ(a->WaitEither(b.get(), false, 20, &message, &other), 1);
  EXPECT_EQ(message, 0);
  EXPECT_EQ(other, 0);

  b->Set();
  // Only b is set: WaitEither consumes b's signal and reports it through other.
  EXPECT_EQ(a->WaitEither(b.get(), false, -1, &message, &other), kNoErr);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(b->TryWait(), 0);

  a->Set();
  b->Set();
  // With both set, this event is tried first, so a's signal is taken and b's is left for the
  // TryWait below.
  EXPECT_EQ(a->WaitEither(b.get(), false, -1, &message, &other), kNoErr);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(a->TryWait(), 0);
  EXPECT_EQ(b->TryWait(), 1);

  // A null other means a wait on this event alone, here timing out after 10 ms.
  EXPECT_EQ(a->WaitEither(nullptr, false, 10, &message, &other), 1);
}

TEST(PlatformEvent, WaitEitherWakesWhenTheOtherIsSetLater) {
  EventPtr a = NewEvent(false);
  EventPtr b = NewEvent(false);
  int32 message = -1, other = -1;
  MgErr result = -1;
  // The waiter blocks on both events; b set 20 ms later must wake it long before the 10 second
  // limit.
  std::thread waiter([&] { result = a->WaitEither(b.get(), false, 10000, &message, &other); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  b->Set();
  waiter.join();
  EXPECT_EQ(result, kNoErr);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(message, 0);
}

TEST(PlatformEvent, UnofferedFormsAndStatistics) {
  EventPtr e = NewEvent(false);
  int32 status = 0;
  // WaitWithOptions is not offered and always answers kMemFullErr.
  EXPECT_EQ(e->WaitWithOptions(0, 0, &status), kMemFullErr);
  int32 count = -1;
  double t[4] = {1, 1, 1, 1};
  // Statistics zeroes the count and all four times, overwriting the 1s put there.
  EXPECT_EQ(e->Statistics(&count, &t[0], &t[1], &t[2], &t[3]), kNoErr);
  EXPECT_EQ(count, 0);
  for (double v : t) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(DestroyPlatformEvent(nullptr), kNoErr);
}

TEST(PlatformMutex, GuardsACounter) {
  PlatformMutex* m = CreatePlatformMutex();
  ASSERT_NE(m, nullptr);
  // Guarded only by m: four threads of 10000 increments reach 40000 only if no two increments
  // overlap.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(m->Lock(), kNoErr);
        ++counter;
        EXPECT_EQ(m->Unlock(), kNoErr);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(DestroyPlatformMutex(m), kNoErr);
  // Destroying a null mutex is accepted and reports kNoErr.
  EXPECT_EQ(DestroyPlatformMutex(nullptr), kNoErr);
}
