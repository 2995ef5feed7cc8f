// Reference counting, RefPtr, the re-entrant lock and its guards, and the atomic counter.
#include "coretypes/refcounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "coretypes/criticalsection.h"
#include "coretypes/tests/taskmem_faults.h"

namespace kv::hbq {
namespace {

class IThing : public RefCountedInterface<IThing> {
 public:
  virtual int Answer() = 0;
};

class Thing : public RefCountedImplementation<IThing> {
 public:
  explicit Thing(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~Thing() override { ++*destroyed_; }
  int Answer() override { return 42; }

 private:
  std::atomic<int>* destroyed_;
};

class Shared : public RefCountedThreadSafePolicy {
 public:
  explicit Shared(int* destroyed) : destroyed_(destroyed) {}
  ~Shared() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Expects a new object to start with no references (the first AddRef answers 1) and new to make
// exactly one task-allocator request. The Release that reaches zero must destroy the object and
// free its block once.
TEST(RefCounted, TheLastReleaseDestroysTheObjectInTaskMemory) {
  std::atomic<int> destroyed{0};
  // Installed before new so that both the object's allocation and its free are counted.
  testing::TaskMemFaults counting;
  IThing* thing = new Thing(&destroyed);
  EXPECT_EQ(counting.Requests(), 1);
  EXPECT_EQ(thing->AddRef(), 1);
  EXPECT_EQ(thing->AddRef(), 2);
  EXPECT_EQ(thing->Answer(), 42);
  EXPECT_EQ(thing->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(thing->Release(), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(counting.Frees(), 1);
}

// Four threads each pair 2000 AddRef and Release calls on top of one reference held here. The
// count never falls to zero inside them, so only the final Release on this thread may destroy the
// object.
TEST(RefCounted, ReleasesOnManyThreadsDestroyOnce) {
  std::atomic<int> destroyed{0};
  IThing* thing = new Thing(&destroyed);
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  // This reference keeps the count at 1 or more while the threads run. Without it, a thread's
  // Release could reach zero and destroy the object under the others.
  thing->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([thing] {
      for (int i = 0; i < kRounds; ++i) {
        thing->AddRef();
        thing->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(thing->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

// Expects a RefPtr built from a raw pointer to take the first reference (count 1), each copy or
// assignment to add one, and each destruction to release one.
TEST(RefCounted, RefPtrHoldsAReferenceOfItsOwn) {
  int destroyed = 0;
  {
    RefPtr<Shared> first(new Shared(&destroyed));
    EXPECT_EQ(first->count.Value(), 1);
    {
      RefPtr<Shared> second(first);
      EXPECT_EQ(first->count.Value(), 2);
      RefPtr<Shared> third;
      third = second;
      EXPECT_EQ(first->count.Value(), 3);
    }
    EXPECT_EQ(first->count.Value(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
  RefPtr<Shared> none;
  EXPECT_FALSE(none);
}

// The lock is taken twice on one thread to show re-entry, then a second thread must wait until
// both holds are given up.
TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  CriticalSection lock;
  int counter = 0;
  {
    ScopedLock outer(lock);
    ScopedLock inner(lock);
    std::atomic<bool> entered{false};
    std::thread other([&] {
      ScopedLock guard(lock);
      entered = true;
    });
    // Gives the other thread time to block on the lock. entered staying false shows that it could
    // not get in while this thread held it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    {
      // Both of this thread's holds are given up for the scope.
      ScopedUnlock release1(lock);
      // A second unlock is needed because the lock was taken twice. With only one, the other
      // thread would stay shut out and the join would never return.
      ScopedUnlock release2(lock);
      other.join();
    }
    EXPECT_TRUE(entered);
  }
  // Four threads each add 1000 under the lock; any lost update would leave counter below 4000.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        ScopedLock guard(lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4000);
}

TEST(AtomicCounter, InterlockedChangesReturnTheNewValue) {
  AtomicCounter counter(5);
  EXPECT_EQ(counter.Increment(), 6);
  EXPECT_EQ(counter.Decrement(), 5);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) counter.Increment();
    });
  }
  for (auto& t : threads) t.join();
  // 5 plus 4 threads times 5000 increments gives 20005.
  EXPECT_EQ(counter.Value(), 20005);
}

}  // namespace
}  // namespace kv::hbq
