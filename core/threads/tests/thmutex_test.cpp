// ThMutex and ThEvent: creation, names, the benaphore's counting, contention and the
// fatal paths of damaged records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics_testing.h"
#include "threads/thmutex.h"
#include "threads/thmutexrec.h"

namespace {

// Waits until cond holds, for at most ten seconds.
template <class Cond>
bool Eventually(Cond cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every millisecond; false once ten seconds have passed without cond holding.
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Owns one ThMutex for a test; operator-> exposes the record's fields for inspection.
class Mutex {
 public:
  // A failed creation is recorded as a test failure and leaves m_ null rather than throwing.
  explicit Mutex(const char* name = nullptr) { EXPECT_EQ(ThMutexCreate(&m_, name), kNoErr); }
  ~Mutex() { ThMutexDestroy(m_); }
  ThMutex get() const { return m_; }
  ThMutexRec* operator->() const { return m_; }

 private:
  ThMutex m_ = nullptr;
};

}  // namespace

TEST(ThMutex, CreateGivesAFreeTaggedLockWithItsNameAndEventName) {
  Mutex m("Jar");
  ASSERT_NE(m.get(), nullptr);
  // -1 is the free state of the benaphore count.
  EXPECT_EQ(m->count.load(), -1);
  EXPECT_EQ(m->tag, FourCharCode("Mutx"));
  EXPECT_STREQ(m->name, "Jar");
  ASSERT_NE(m->event, nullptr);
  EXPECT_EQ(m->event->tag, FourCharCode("Evnt"));
  // The event takes the lock's name after an 8-character "MutEvt: " prefix.
  EXPECT_STREQ(m->event->name, "MutEvt: Jar");
  // Not signalled: nothing to consume.
  EXPECT_EQ(m->event->event->TryWait(), 0);
}

TEST(ThMutex, UnnamedLockHasAnEmptyNameAndANoNameEvent) {
  Mutex m;
  EXPECT_STREQ(m->name, "");
  // With no name the lock's own name is empty while the event uses <noName>.
  EXPECT_STREQ(m->event->name, "MutEvt: <noName>");
}

TEST(ThMutex, NamesAreCutTo255Characters) {
  std::string longName(300, 'n');
  Mutex m(longName.c_str());
  EXPECT_EQ(std::string(m->name), std::string(255, 'n'));
  // The 8-character prefix leaves room for 247 of the name's characters: 8 + 247 = 255.
  EXPECT_EQ(std::string(m->event->name), "MutEvt: " + std::string(247, 'n'));
}

TEST(ThMutex, UncontendedLockNeverWaitsInTheSystem) {
  Mutex m;
  const uint32 waits = PlatformEventSystemWaits();
  for (int i = 0; i < 1000; ++i) {
    ThMutexAcquire(m.get());
    // Each acquire moves the count from -1 to 0 and each release back to -1, so neither side
    // touches the event.
    EXPECT_EQ(m->count.load(), 0);
    ThMutexRelease(m.get());
    EXPECT_EQ(m->count.load(), -1);
  }
  // The system wait counter is unchanged after 1000 rounds: without contention the event is never
  // waited on.
  EXPECT_EQ(PlatformEventSystemWaits(), waits);
  // Acquire and release each record their caller's return address in the record.
  EXPECT_NE(m->owner.returnAddress, nullptr);
  EXPECT_NE(m->releaser.returnAddress, nullptr);
}

TEST(ThMutex, AbsentLockIsANoOp) {
  EXPECT_EQ(ThMutexAcquire(nullptr), kNoErr);
  EXPECT_EQ(ThMutexRelease(nullptr), kNoErr);
  ThMutexDestroy(nullptr);
  // The scoped lock over a null mutex must also acquire and release nothing.
  ThMutexLock lock(nullptr);
}

TEST(ThMutex, SecondAcquirerWaitsUntilTheRelease) {
  Mutex m;
  ThMutexAcquire(m.get());
  std::atomic<bool> entered{false};
  std::thread second([&] {
    ThMutexAcquire(m.get());
    entered = true;
    ThMutexRelease(m.get());
  });
  // A count of 1 means held plus one counted-in acquirer, so the second thread has passed its
  // increment.
  ASSERT_TRUE(Eventually([&] { return m->count.load() == 1; }));
  // The extra sleep gives the second thread time to get in wrongly if the lock let it through
  // early.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  ThMutexRelease(m.get());
  second.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(m->count.load(), -1);
}

TEST(ThMutex, ReleaseBetweenTheAcquirersIncrementAndItsWaitIsNotLost) {
  Mutex m;
  ThMutexAcquire(m.get());
  // The second acquirer's increment: the lock is held, so it must wait.
  ASSERT_EQ(m->count.fetch_add(1), 0);
  // The holder releases before the second acquirer has reached its wait.
  const uint32 waits = PlatformEventSystemWaits();
  ThMutexRelease(m.get());
  // The release takes the count from 1 to 0, which is 0 or more, so it sets the event although
  // nobody waits in the system yet.
  EXPECT_EQ(m->count.load(), 0);
  // The second acquirer's wait: the remembered signal lets it through at once.
  ThEventWait(m->event);
  // The unchanged counter shows the kept signal was taken at once, with no system wait.
  EXPECT_EQ(PlatformEventSystemWaits(), waits);
  // It holds the lock now and can release it normally.
  ThMutexRelease(m.get());
  EXPECT_EQ(m->count.load(), -1);
  // The one signal was consumed, so none is left over.
  EXPECT_EQ(m->event->event->TryWait(), 0);
}

TEST(ThMutex, CounterUnderContention) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  Mutex m("counter");
  long counter = 0;  // guarded by m
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ThMutexLock lock(m.get());
        long seen = counter;
        // Yielding between the read and the write widens the window in which an unguarded update
        // would be lost.
        if (i % 64 == 0) std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  EXPECT_EQ(m->count.load(), -1);
  // Once contention settles the lock is free and the event holds no unconsumed signal.
  EXPECT_EQ(m->event->event->TryWait(), 0);
}

TEST(ThMutex, ManyWaitersAreLetThroughOneByOne) {
  constexpr int kWaiters = 6;
  Mutex m;
  std::atomic<int> inside{0}, maxInside{0}, done{0};
  ThMutexAcquire(m.get());
  std::vector<std::thread> threads;
  for (int t = 0; t < kWaiters; ++t) {
    threads.emplace_back([&] {
      ThMutexAcquire(m.get());
      int now = ++inside;
      int seen = maxInside.load();
      // Raises maxInside to now unless it is already at least now; a failed compare_exchange
      // reloads seen and tries again.
      while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      --inside;
      ++done;
      ThMutexRelease(m.get());
    });
  }
  // The count reaches kWaiters only when all six have counted themselves in behind the holder, so
  // every one is waiting before the release.
  ASSERT_TRUE(Eventually([&] { return m->count.load() == kWaiters; }));
  ThMutexRelease(m.get());
  for (auto& th : threads) th.join();
  EXPECT_EQ(done.load(), kWaiters);
  // A peak of 1 means no two waiters were ever inside together.
  EXPECT_EQ(maxInside.load(), 1);
  EXPECT_EQ(m->count.load(), -1);
}

TEST(ThMutex, DestroyOfABadVerifierReportsAndFreesNothing) {
  ThMutex m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "victim"), kNoErr);
  m->tag = FourCharCode("Junk");
  {
    CapturedDebugOutput captured;
    // A wrong tag makes Destroy log a single error-level line and return without terminating.
    ThMutexDestroy(m);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_NE(captured.lines[0].find("bad mutex verifier in ThMutexDestroy"), std::string::npos);
    EXPECT_EQ(captured.terminations, 0);
  }
  // Nothing was freed: the record and its event are intact.
  EXPECT_STREQ(m->name, "victim");
  EXPECT_EQ(m->event->tag, FourCharCode("Evnt"));
  // Restores the tag so this second Destroy frees the record and its event.
  m->tag = FourCharCode("Mutx");
  ThMutexDestroy(m);
}

TEST(ThMutex, DamagedLockIsFatalOnAcquireAndRelease) {
  Mutex m;
  CapturedDebugOutput captured;
  // With tag 0 both acquire and release make a fatal report, which under CapturedDebugOutput
  // surfaces as TerminateCalled.
  m->tag = 0;
  EXPECT_THROW(ThMutexAcquire(m.get()), TerminateCalled);
  EXPECT_THROW(ThMutexRelease(m.get()), TerminateCalled);
  m->tag = FourCharCode("Mutx");
  // -2 is below the free value -1, which acquire treats as damage.
  m->count.store(-2);
  EXPECT_THROW(ThMutexAcquire(m.get()), TerminateCalled);
  m->count.store(-1);
  // Releasing a free lock: the count is below 0.
  EXPECT_THROW(ThMutexRelease(m.get()), TerminateCalled);
  // Four fatal reports, each ending with exit code 1.
  EXPECT_EQ(captured.terminations, 4);
  EXPECT_EQ(captured.lastExitCode, 1);
  // The checks stop before any interlocked step, so the count is still -1.
  EXPECT_EQ(m->count.load(), -1);
}

TEST(ThEvent, CreateNamesAndTags) {
  // Starts non-null to show that Create overwrites the out value.
  ThEvent e = reinterpret_cast<ThEvent>(1);
  ASSERT_EQ(ThEventCreate(&e, "evt", 0), kNoErr);
  EXPECT_EQ(e->tag, FourCharCode("Evnt"));
  EXPECT_STREQ(e->name, "evt");
  ThEventDestroy(e);
  ASSERT_EQ(ThEventCreate(&e, nullptr, 1), kNoErr);
  EXPECT_STREQ(e->name, "");
  EXPECT_EQ(e->event->TryWait(), 1);  // created signalled
  ThEventDestroy(e);
}

TEST(ThEvent, ASetWithNobodyWaitingIsRememberedOnce) {
  ThEvent e = nullptr;
  ASSERT_EQ(ThEventCreate(&e, "once", 0), kNoErr);
  // Both Sets find nobody waiting and return 0.
  EXPECT_EQ(ThEventSet(e), 0);
  EXPECT_EQ(ThEventSet(e), 0);
  const uint32 waits = PlatformEventSystemWaits();
  ThEventWait(e);
  // The first Set's kept signal lets Wait through without a system wait.
  EXPECT_EQ(PlatformEventSystemWaits(), waits);
  EXPECT_EQ(e->event->TryWait(), 0);  // auto-reset: the second Set was not counted
  ThEventDestroy(e);
}

TEST(ThEvent, SetWakesAWaiterAndSaysSo) {
  ThEvent e = nullptr;
  ASSERT_EQ(ThEventCreate(&e, nullptr, 0), kNoErr);
  const uint32 waits = PlatformEventSystemWaits();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ThEventWait(e);
    woke = true;
  });
  // Waiting for the system wait count to rise ensures the waiter has counted itself in, so Set
  // sees it and returns 1.
  ASSERT_TRUE(Eventually([&] { return PlatformEventSystemWaits() > waits; }));
  EXPECT_EQ(ThEventSet(e), 1);
  waiter.join();
  EXPECT_TRUE(woke.load());
  ThEventDestroy(e);
}

TEST(ThEvent, AbsentAndDamagedEvents) {
  CapturedDebugOutput captured;
  EXPECT_EQ(ThEventSet(nullptr), 0);
  ThEventWait(nullptr);
  ThEventDestroy(nullptr);
  // Of the three calls on null, only Destroy reports; Set and Wait return quietly.
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_NE(captured.lines[0].find("Bad ThEvent in ThEventDestroy()"), std::string::npos);

  ThEvent e = nullptr;
  ASSERT_EQ(ThEventCreate(&e, nullptr, 0), kNoErr);
  e->tag = 0;
  EXPECT_THROW(ThEventSet(e), TerminateCalled);
  EXPECT_THROW(ThEventWait(e), TerminateCalled);
  ASSERT_EQ(captured.lines.size(), 3u);
  // The fatal reports carry empty text, so the captured line ends at "): ".
  EXPECT_EQ(captured.lines[1].substr(captured.lines[1].size() - 3), "): ");
  ThEventDestroy(e);  // a wrong tag: nothing happens
  EXPECT_EQ(captured.lines.size(), 3u);
  e->tag = FourCharCode("Evnt");
  ThEventDestroy(e);
}

TEST(ThEvent, CreateWithoutOutValue) {
  // Without an out pointer both creators refuse with kArgErr.
  EXPECT_EQ(ThEventCreate(nullptr, "x", 0), kArgErr);
  EXPECT_EQ(ThMutexCreate(nullptr, "x"), kArgErr);
}
