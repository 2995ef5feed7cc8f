// Cookie jars under concurrent creation, disposal and lock-free reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "cookies/cookies.h"
#include "memory/memory.h"
#include "jar_faults.h"

namespace {

constexpr int kJars = 10;
constexpr int kWriters = 4;
constexpr int kReaders = 4;
// Fewer than 4095 cookies per jar, so no stale cookie a reader keeps can come back to life
// with a repeated tag; enough live ones to need a second page.
constexpr int kCookiesPerWriter = 1000;
constexpr int kEntries = 1500;
constexpr int kMinReadsPerReader = 2000;

// A small deterministic generator, one per thread.
struct Lcg {
  uint32 state;
  uint32 Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

struct Shared {
  MCJar jar = nullptr;
  std::atomic<MCCookie> entries[kEntries] = {};
  std::atomic<int> writersLeft{kWriters};
  std::atomic<int> wrongRecords{0};
  std::atomic<int> failedCalls{0};
  std::atomic<long> liveReads{0};
};

void DisposeTaken(Shared& shared, MCCookie cookie) {
  uint32 record = 0;
  if (MCDisposeCookie(shared.jar, cookie, &record) != kNoErr) ++shared.failedCalls;
  if (record != cookie) ++shared.wrongRecords;
}

// Replaces random entries. A cookie taken out of the table is disposed by this thread alone
// and must give back its own value; a new cookie's record is set to the cookie before the
// cookie is shown to anyone.
void Write(Shared& shared, uint32 seed) {
  Lcg random{seed};
  for (int i = 0; i < kCookiesPerWriter; ++i) {
    std::atomic<MCCookie>& entry = shared.entries[random.Next() % kEntries];
    if (const MCCookie old = entry.exchange(0, std::memory_order_acq_rel))
      DisposeTaken(shared, old);
    const MCCookie cookie = MCNewCookie(shared.jar, nullptr);
    UPtr record = nullptr;
    if (cookie == 0 || MCGetCookieInfoPtr(shared.jar, cookie, &record) != kNoErr) {
      ++shared.failedCalls;
      continue;
    }
    std::atomic_ref<uint32>(*reinterpret_cast<uint32*>(record))
        .store(cookie, std::memory_order_release);
    if (const MCCookie displaced = entry.exchange(cookie, std::memory_order_acq_rel)) {
      DisposeTaken(shared, displaced);
    }
  }
  --shared.writersLeft;
}

// Reads current and stale cookies without any lock while the writers run: a read that
// succeeds must give the cookie's own record, one that fails must clear it.
void Read(Shared& shared, uint32 seed) {
  Lcg random{seed};
  std::vector<MCCookie> stale;
  long live = 0;
  for (int i = 0; i < kMinReadsPerReader || shared.writersLeft.load() > 0; ++i) {
    MCCookie cookie = shared.entries[random.Next() % kEntries].load(std::memory_order_acquire);
    if (cookie != 0 && stale.size() < 256) stale.push_back(cookie);
    if (i % 4 == 0 && !stale.empty()) cookie = stale[random.Next() % stale.size()];
    if (cookie == 0) continue;

    uint32 record = 0xFFFFFFFF;
    if (MCGetCookieInfo(shared.jar, cookie, &record) == kNoErr) {
      ++live;
      if (record != cookie) ++shared.wrongRecords;
    } else if (record != 0 && record != 0xFFFFFFFF) {
      ++shared.wrongRecords;
    }
    UPtr address = nullptr;
    const MgErr err = MCGetCookieInfoPtr(shared.jar, cookie, &address);
    if ((err == kNoErr) != (address != nullptr)) ++shared.wrongRecords;
    const int32 index = MCCookieToIndex(shared.jar, cookie);
    if (index != -1 && index != static_cast<int32>(cookie & 0xFFFFF)) ++shared.wrongRecords;
  }
  shared.liveReads += live;
}

TEST(MCJarConcurrency, ReadersNeverSeeAnotherCookiesRecord) {
  for (int round = 0; round < kJars; ++round) {
    SCOPED_TRACE(round);
    Shared shared;
    shared.jar = MCNewBigJar(sizeof(uint32));
    ASSERT_NE(shared.jar, nullptr);
    {
      std::vector<std::jthread> threads;
      for (int r = 0; r < kReaders; ++r)
        threads.emplace_back(Read, std::ref(shared), 991u * round + r);
      for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(Write, std::ref(shared), 17u * round + w);
    }
    EXPECT_EQ(shared.wrongRecords.load(), 0);
    EXPECT_EQ(shared.failedCalls.load(), 0);
    EXPECT_GT(shared.liveReads.load(), 0);

    std::vector<MCCookie> expected;
    for (const auto& entry : shared.entries) {
      if (const MCCookie cookie = entry.load()) expected.push_back(cookie);
    }
    std::sort(expected.begin(), expected.end(),
              [](MCCookie a, MCCookie b) { return (a & 0xFFFFF) < (b & 0xFFFFF); });
    EXPECT_GT(expected.back() & 0xFFFFF, 1023u) << "the jar grew a page while being read";
    EXPECT_EQ(ListOf(shared.jar), expected) << "the jar holds exactly the cookies of the table";
    EXPECT_EQ(MCDisposeJar(shared.jar), kNoErr);
  }
}

}  // namespace
