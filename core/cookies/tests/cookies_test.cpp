// Cookie jars: cookie numbering, reuse, paging, checks, lists, per-cookie locks and failures.
#include "cookies/cookies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jar_faults.h"
#include "memory/memory.h"

namespace {

// Tag 1, page 0, slot 0: the first cookie a fresh jar hands out.
constexpr MCCookie kFirstCookie = 1u << 20;

// The top 12 bits of a cookie hold its tag.
MCCookie TagOf(MCCookie cookie) { return cookie >> 20; }
// The low 20 bits are page * 1024 + slot, the same global index that MCCookieToIndex answers for a
// live cookie.
uint32 IndexOf(MCCookie cookie) { return cookie & 0xFFFFF; }

// Starting from a sentinel means a read that reports success without writing shows up as a wrong
// value.
uint32 InfoOf(MCJar jar, MCCookie cookie) {
  uint32 value = 0xDEADBEEF;
  EXPECT_EQ(MCGetCookieInfo(jar, cookie, &value), kNoErr);
  return value;
}

// A jar disposed when the test ends.
class JarHolder {
 public:
  explicit JarHolder(MCJar jar) : jar_(jar) {}
  // MCDisposeJar answers kNoErr for nullptr, so a holder whose creation failed is harmless.
  ~JarHolder() { MCDisposeJar(jar_); }
  // Copying is deleted so that the same jar is never disposed twice.
  JarHolder(const JarHolder&) = delete;
  JarHolder& operator=(const JarHolder&) = delete;
  // The implicit conversion lets a holder be passed straight to the C functions.
  operator MCJar() const { return jar_; }

 private:
  MCJar jar_;
};

// The tag counter advances with each new cookie across the jar: first gets tag 1 at index 0 and
// second gets tag 2 at index 1, so after index 0 is freed the third cookie reuses it with tag 3,
// giving 3 << 20.
TEST(MCJar, NumbersCookiesByTagAndIndexAndReusesSlotsWithTheNextTag) {
  JarHolder jar(MCNewBigJar(4));
  ASSERT_NE(static_cast<MCJar>(jar), nullptr);
  const uint32 a = 111, b = 222, c = 333;
  const MCCookie first = MCNewCookie(jar, &a);
  const MCCookie second = MCNewCookie(jar, &b);
  EXPECT_EQ(first, kFirstCookie);
  EXPECT_EQ(second, (2u << 20) | 1);
  EXPECT_EQ(MCCookieToIndex(jar, second), 1);

  uint32 out = 0;
  EXPECT_EQ(MCDisposeCookie(jar, first, &out), kNoErr);
  EXPECT_EQ(out, a);
  const MCCookie third = MCNewCookie(jar, &c);
  EXPECT_EQ(third, 3u << 20) << "the freed slot is reused with the next tag";
  // first now shares its index with third but still carries tag 1, so the tag check rejects it.
  EXPECT_FALSE(MCIsACookie(jar, first));
  EXPECT_EQ(MCDisposeCookie(jar, first, &out), kArgErr);
  EXPECT_EQ(InfoOf(jar, third), c);
  EXPECT_EQ(InfoOf(jar, second), b);
  int32 count = -1;
  EXPECT_EQ(MCGetCookieCount(jar, &count), kNoErr);
  EXPECT_EQ(count, 2);
}

// A page holds 1024 slots: cookies 0 to 1023 fill page 0, so the 1025th lands on page 1, slot 0,
// with tag 1025 and holds i = 1024.
TEST(MCJar, The1025thCookieOpensPageOneAndEarlierRecordsStayPut) {
  JarHolder jar(MCNewBigJar(4));
  std::vector<MCCookie> cookies;
  for (uint32 i = 0; i < 1025; ++i) cookies.push_back(MCNewCookie(jar, &i));
  UPtr firstRecord = nullptr;
  // The address is taken before page 1 exists, so the later comparison shows that growing the jar
  // does not move page 0.
  ASSERT_EQ(MCGetCookieInfoPtr(jar, cookies[0], &firstRecord), kNoErr);

  const MCCookie last = cookies.back();
  EXPECT_EQ((last >> 10) & 0x3FF, 1u) << "page";
  EXPECT_EQ(last & 0x3FF, 0u) << "slot";
  EXPECT_EQ(TagOf(last), 1025u);
  EXPECT_EQ(InfoOf(jar, last), 1024u);

  UPtr again = nullptr;
  ASSERT_EQ(MCGetCookieInfoPtr(jar, cookies[0], &again), kNoErr);
  EXPECT_EQ(again, firstRecord);
  // Creation order equals index order here, so the list matches the vector.
  EXPECT_EQ(ListOf(jar), cookies);
}

TEST(MCJar, RejectsWhatIsNotALiveCookie) {
  JarHolder jar(MCNewBigJar(4));
  const uint32 value = 5;
  const MCCookie live = MCNewCookie(jar, &value);
  const MCCookie disposed = MCNewCookie(jar, &value);
  ASSERT_EQ(MCDisposeCookie(jar, disposed, nullptr), kNoErr);

  // Each case reaches a different check: zero, an index without a tag, page 5 never allocated, a
  // live index with the next tag, a disposed cookie, a slot never used, and a missing jar.
  struct Case {
    const char* what;
    MCJar jar;
    MCCookie cookie;
  } cases[] = {
      {"zero", jar, 0},
      {"index without a tag", jar, IndexOf(live)},
      {"page never allocated", jar, (1u << 20) | (5u << 10)},
      {"right index, other tag", jar, live + (1u << 20)},
      {"disposed", jar, disposed},
      {"free slot", jar, (7u << 20) | 100},
      {"no jar", nullptr, live},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(MCIsACookie(c.jar, c.cookie));
    EXPECT_EQ(MCCookieToIndex(c.jar, c.cookie), -1);
    // out starts at 77 and record points at it, so the checks below show that every failing call
    // clears the pointer and leaves out untouched.
    uint32 out = 77;
    UPtr record = reinterpret_cast<UPtr>(&out);
    EXPECT_EQ(MCGetCookieInfoPtr(c.jar, c.cookie, &record), kArgErr);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(MCGetCookieInfo(c.jar, c.cookie, &out), kArgErr);
    EXPECT_EQ(MCDisposeCookie(c.jar, c.cookie, &out), kArgErr);
    EXPECT_EQ(out, 77u);
  }
  EXPECT_TRUE(MCIsACookie(jar, live));
  int32 count = -1;
  EXPECT_EQ(MCGetCookieCount(jar, &count), kNoErr);
  EXPECT_EQ(count, 1);
  // A missing jar is refused for counting and creation, yet disposing a missing jar answers
  // kNoErr.
  EXPECT_EQ(MCGetCookieCount(nullptr, &count), kArgErr);
  EXPECT_EQ(MCNewCookie(nullptr, &value), 0u);
  EXPECT_EQ(MCDisposeJar(nullptr), kNoErr);
}

TEST(MCJar, ListsLiveCookiesInIndexOrder) {
  JarHolder jar(MCNewBigJar(4));
  EXPECT_EQ(ListOf(jar), std::vector<MCCookie>{}) << "an empty jar lists only the count 0";

  std::vector<MCCookie> cookies;
  // The four cookies take indexes 0 to 3; index 1 is then freed and reused, and index 3 is freed,
  // leaving indexes 0, 1 and 2 live.
  for (uint32 i = 0; i < 4; ++i) cookies.push_back(MCNewCookie(jar, &i));
  ASSERT_EQ(MCDisposeCookie(jar, cookies[1], nullptr), kNoErr);
  const MCCookie reused = MCNewCookie(jar, nullptr);
  ASSERT_EQ(MCDisposeCookie(jar, cookies[3], nullptr), kNoErr);

  // A 100-byte handle must come back holding the count word plus three cookies, 4 + 3 * 4 = 16
  // bytes.
  DSHandle list = DSNewHandle(100);
  ASSERT_EQ(MCGetCookieList(jar, &list), kNoErr);
  ASSERT_EQ(DSHandleByteSize(list), 16u) << "an existing handle is resized";
  MCCookie listed[4];
  std::memcpy(listed, *list, sizeof listed);
  // The first word is the count of live cookies, 3.
  EXPECT_EQ(listed[0], 3u);
  EXPECT_EQ(listed[1], cookies[0]);
  EXPECT_EQ(listed[2], reused);
  EXPECT_EQ(listed[3], cookies[2]);
  DSDisposeHandle(list);
  EXPECT_EQ(MCGetCookieList(jar, nullptr), kArgErr);
}

TEST(MCJar, CopiesRecordsOfOddSizesWithoutTouchingNeighbours) {
  for (uint32 size : {0u, 1u, 7u, 24u, 25u, 1000u}) {
    SCOPED_TRACE(size);
    JarHolder jar(MCNewBigJar(size));
    ASSERT_NE(static_cast<MCJar>(jar), nullptr);
    std::vector<MCCookie> cookies;
    for (int i = 0; i < 3; ++i) {
      // Each cookie's record is filled with its own byte, 0xA0 + i, so any overlap between
      // neighbouring records shows as a wrong byte; size 0 checks that empty records still get
      // cookies.
      std::vector<uint8> record(size, static_cast<uint8>(0xA0 + i));
      cookies.push_back(MCNewCookie(jar, record.data()));
      ASSERT_NE(cookies.back(), 0u);
    }
    for (int i = 0; i < 3; ++i) {
      std::vector<uint8> out(size + 1, 0);
      ASSERT_EQ(MCGetCookieInfo(jar, cookies[i], out.data()), kNoErr);
      EXPECT_EQ(std::vector<uint8>(out.begin(), out.end() - 1),
                std::vector<uint8>(size, static_cast<uint8>(0xA0 + i)));
      EXPECT_EQ(out.back(), 0) << "no byte beyond the record is written";
    }
    std::vector<uint8> out(size, 0);
    // Disposing the middle cookie copies out its 0xA1 bytes.
    ASSERT_EQ(MCDisposeCookie(jar, cookies[1], out.data()), kNoErr);
    EXPECT_EQ(out, std::vector<uint8>(size, 0xA1));
  }
}

TEST(MCJar, NewCookieWithoutRecordStoresZeros) {
  for (uint32 size : {4u, 25u}) {
    SCOPED_TRACE(size);
    JarHolder jar(MCNewBigJar(size));
    const std::vector<uint8> full(size, 0xAB);
    const MCCookie used = MCNewCookie(jar, full.data());
    UPtr record = nullptr;
    ASSERT_EQ(MCGetCookieInfoPtr(jar, used, &record), kNoErr);
    record[size - 1] = 0xCD;  // changes through the pointer stay in the jar
    std::vector<uint8> out(size, 0);
    ASSERT_EQ(MCDisposeCookie(jar, used, out.data()), kNoErr);
    EXPECT_EQ(out[size - 1], 0xCD);

    // The reused slot still holds 0xAB and 0xCD from its previous occupant, so reading back all
    // zeros shows a nullptr record clears it.
    const MCCookie empty = MCNewCookie(jar, nullptr);
    ASSERT_NE(empty, 0u);
    ASSERT_EQ(empty, used + (1u << 20)) << "the disposed slot, next tag";
    ASSERT_EQ(MCGetCookieInfo(jar, empty, out.data()), kNoErr);
    EXPECT_EQ(out, std::vector<uint8>(size, 0));
  }
}

TEST(MCJar, TagWrapsFrom4095To1) {
  JarHolder jar(MCNewBigJar(4));
  MCCookie cookie = 0;
  // Each round makes and disposes one cookie in slot 0, using up tags 1 to 4095.
  for (uint32 tag = 1; tag <= 4095; ++tag) {
    cookie = MCNewCookie(jar, &tag);
    ASSERT_EQ(cookie, tag << 20);
    ASSERT_EQ(MCDisposeCookie(jar, cookie, nullptr), kNoErr);
  }
  // After 4095 the tag wraps to 1, skipping 0, and the stale tag-4095 cookie in the same slot is
  // rejected.
  const MCCookie wrapped = MCNewCookie(jar, nullptr);
  EXPECT_EQ(wrapped, kFirstCookie);
  EXPECT_FALSE(MCIsACookie(jar, cookie));
  // Slot 0 is taken, so the next cookie gets tag 2 at index 1.
  EXPECT_EQ(MCNewCookie(jar, nullptr), (2u << 20) | 1);
}

TEST(MCJar, HoldsAtMost1048576CookiesAndFreesSlotsAgain) {
  JarHolder jar(MCNewBigJar(0));
  // The 20 index bits hold 1024 pages of 1024 slots, so 1,048,576 cookies fill the jar and the
  // next request answers 0.
  constexpr uint32 kCapacity = 1u << 20;
  MCCookie last = 0;
  for (uint32 i = 0; i < kCapacity; ++i) {
    last = MCNewCookie(jar, nullptr);
    if (last == 0) FAIL() << "cookie " << i << " was refused";
  }
  EXPECT_EQ(IndexOf(last), kCapacity - 1);
  EXPECT_EQ(MCNewCookie(jar, nullptr), 0u) << "a full jar";
  int32 count = 0;
  EXPECT_EQ(MCGetCookieCount(jar, &count), kNoErr);
  EXPECT_EQ(count, static_cast<int32>(kCapacity));

  // Freeing the last slot makes room again, and the same index is handed out once more.
  ASSERT_EQ(MCDisposeCookie(jar, last, nullptr), kNoErr);
  const MCCookie again = MCNewCookie(jar, nullptr);
  EXPECT_EQ(IndexOf(again), kCapacity - 1);
  EXPECT_TRUE(MCIsACookie(jar, again));
}

TEST(MCJar, PerCookieLocksAreMadeHandedOutAndDestroyedWithTheirCookiesAndTheJar) {
  JarFaults faults;
  MCJar jar = MCNewJar(4, 1);
  ASSERT_NE(jar, nullptr);
  // The lock count starts at one for the jar itself and rises by one with each cookie, so three
  // cookies give 4.
  EXPECT_EQ(faults.Locks(), 1u) << "JarRights";
  MCCookie cookies[3];
  ThMutex locks[3];
  for (uint32 i = 0; i < 3; ++i) {
    cookies[i] = MCNewCookie(jar, &i);
    ASSERT_EQ(MCGetCookieLock(jar, cookies[i], &locks[i]), kNoErr);
    ASSERT_NE(locks[i], nullptr);
  }
  EXPECT_NE(locks[0], locks[1]);
  EXPECT_EQ(faults.Locks(), 4u);
  ThMutexAcquire(locks[1]);
  ThMutexRelease(locks[1]);

  // Disposing a cookie destroys its lock at once, dropping the count to 3.
  ASSERT_EQ(MCDisposeCookie(jar, cookies[0], nullptr), kNoErr);
  EXPECT_EQ(faults.Locks(), 3u);
  // none starts non-null to show that the failing call clears it.
  ThMutex none = locks[0];
  EXPECT_EQ(MCGetCookieLock(jar, cookies[0], &none), kArgErr);
  EXPECT_EQ(none, nullptr);

  EXPECT_EQ(MCDisposeJar(jar), kNoErr);
  EXPECT_TRUE(faults.NothingOutstanding()) << "locks of live cookies go with the jar";

  JarHolder plain(MCNewBigJar(4));
  ThMutex lock = locks[0];
  // In a jar without per-cookie locks, a live cookie's lock call succeeds but answers nullptr.
  EXPECT_EQ(MCGetCookieLock(plain, MCNewCookie(plain, nullptr), &lock), kNoErr);
  EXPECT_EQ(lock, nullptr) << "a jar without per-cookie locks";
}

TEST(MCJar, RefusesRecordSizesWhosePageWouldNotFitIn32Bits) {
  JarFaults faults;
  // 0x400000 records times 1024 slots is exactly 2^32 bytes, so that size cannot be paged; the
  // other sizes are refused as well.
  for (uint32 size : {0xFFFFFFFFu, 0xFFFFFFEDu, 0x400000u, 0x3FFFF1u}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(MCNewBigJar(size), nullptr);
  }
  EXPECT_EQ(faults.Calls(), 0) << "refused before anything is allocated";
}

// Each step of making a jar fails in turn: the header, its lock "JarRights", the page table
// and the first page. No jar results and nothing is left behind.
TEST(MCJar, CreationFailureAtEachStepLeavesNothing) {
  JarFaults faults;
  int failures = 0;
  // Failure counts 0 to 3 each make one of the four creation steps fail; the loop stops at the
  // first count that yields a jar, which must be 4.
  for (;; ++failures) {
    faults.FailAfter(failures);
    MCJar jar = MCNewJar(4, 0);
    if (jar) {
      EXPECT_EQ(MCDisposeJar(jar), kNoErr);
      EXPECT_TRUE(faults.NothingOutstanding());
      break;
    }
    EXPECT_TRUE(faults.NothingOutstanding()) << "failing step " << failures;
  }
  EXPECT_EQ(failures, 4);

  // Only lock creation fails here, so missing the jar's own lock is reason enough to refuse the
  // jar.
  faults.FailEvery(JarFaults::kCreateLock);
  EXPECT_EQ(MCNewBigJar(4), nullptr) << "a jar without its lock is refused";
  EXPECT_TRUE(faults.NothingOutstanding());
}

TEST(MCJar, NewCookieFailureLeavesTheJarAsItWas) {
  JarFaults faults;
  MCJar jar = MCNewJar(4, 1);
  ASSERT_NE(jar, nullptr);

  // Failing the per-cookie lock refuses the cookie.
  faults.FailEvery(JarFaults::kCreateLock);
  EXPECT_EQ(MCNewCookie(jar, nullptr), 0u) << "no per-cookie lock";
  faults.FailEvery(JarFaults::kCreateLock, false);
  // These 1024 cookies take tags 1 to 1024 and fill page 0, so the next cookie needs page 1.
  for (uint32 i = 0; i < 1024; ++i) ASSERT_NE(MCNewCookie(jar, &i), 0u);
  const size_t locks = faults.Locks();

  // With page allocation failing, the lock made for the new cookie must be destroyed, leaving the
  // lock count unchanged.
  faults.FailEvery(JarFaults::kNewPtr);
  EXPECT_EQ(MCNewCookie(jar, nullptr), 0u) << "no page 1";
  EXPECT_EQ(faults.Locks(), locks) << "the new cookie's lock is destroyed";
  // This is the cookie that the failed call would have made, tag 1025 at index 1024; it must not
  // be live.
  EXPECT_EQ(MCIsACookie(jar, (1025u << 20) | 1024), 0);
  faults.FailEvery(JarFaults::kNewPtr, false);

  const MCCookie next = MCNewCookie(jar, nullptr);
  EXPECT_EQ(next, (1025u << 20) | 1024) << "failed attempts use up neither a tag nor a slot";
  int32 count = 0;
  EXPECT_EQ(MCGetCookieCount(jar, &count), kNoErr);
  EXPECT_EQ(count, 1025);

  // A failed list allocation leaves a null list pointer as it was.
  faults.FailEvery(JarFaults::kResizeOrNewHandle);
  DSHandle list = nullptr;
  EXPECT_EQ(MCGetCookieList(jar, &list), kMemFullErr);
  EXPECT_EQ(list, nullptr);

  EXPECT_EQ(MCDisposeJar(jar), kNoErr);
  EXPECT_TRUE(faults.NothingOutstanding());
}

}  // namespace
