// BaseCookieJar, CookieJar<T> and PointerArray.
#include "cookies/cookiejar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cookies/pointerarray.h"
#include "diagnostics_testing.h"
#include "jar_faults.h"

namespace {

// A two-field record stored by value in the typed jar; distinct kind and object values let each
// read show which cookie's record came back.
struct Record {
  int32 kind;
  void* object;
};

// Every jar call happens inside the inner scope, so the final outstanding check runs after the
// wrapper and the PointerArray have both been destroyed.
TEST(CookieJarClass, WrapsAJarOfTypedRecords) {
  JarFaults faults;
  // The two addresses only serve as recognisable pointer values in the records; they are never
  // dereferenced.
  int objects[2];
  {
    CookieJar<Record> jar;
    ASSERT_EQ(jar.Init(), kNoErr);
    const MCCookie a = jar.NewCookie({1, &objects[0]});
    const MCCookie b = jar.NewCookie({2, &objects[1]});
    Record out{};
    ASSERT_EQ(jar.GetInfo(b, &out), kNoErr);
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.object, &objects[1]);
    // Before this call out holds b's record, so out.object changing to &objects[0] shows that
    // disposing a copied a's record out.
    ASSERT_EQ(jar.DisposeCookie(a, &out), kNoErr);
    EXPECT_EQ(out.object, &objects[0]);
    EXPECT_EQ(jar.GetInfo(a, &out), kArgErr);
    int32 count = 0;
    ASSERT_EQ(jar.Count(&count), kNoErr);
    EXPECT_EQ(count, 1);

    PointerArray cookies;
    // With a disposed, b is the only live cookie, so the array ends with one value at index 0.
    ASSERT_EQ(jar.List(&cookies), kNoErr);
    ASSERT_EQ(cookies.Count(), 1);
    EXPECT_EQ(cookies.Get(0), b);
    EXPECT_EQ(faults.Handles(), 2u) << "the jar header and the array; the list handle is freed";
    // Dispose is called explicitly because the wrapper's destructor leaves a remaining jar alone,
    // as the next test shows.
    ASSERT_EQ(jar.Dispose(), kNoErr);
  }
  EXPECT_TRUE(faults.NothingOutstanding());
}

// The owner disposes the jar: a wrapper with static storage can outlive the memory manager,
// so its destructor only reports a jar left to it.
TEST(CookieJarClass, DroppedWithItsJarReportsAndLeavesTheJarAlone) {
  JarFaults faults;
  // Debug output is captured so that the destructor's report can be checked.
  CapturedDebugOutput captured;
  MCJar jar = nullptr;
  MCCookie cookie = 0;
  // The allocation counts are taken while the wrapper is alive, so equal counts after the scope
  // show that its destructor freed nothing.
  size_t handles = 0, pointers = 0, locks = 0;
  {
    CookieJar<int32> wrapper;
    ASSERT_EQ(wrapper.Init(), kNoErr);
    cookie = wrapper.NewCookie(5);
    jar = wrapper.Jar();
    handles = faults.Handles();
    pointers = faults.Pointers();
    locks = faults.Locks();
  }
  EXPECT_THAT(captured.lines, testing::ElementsAre(testing::HasSubstr("was not disposed")));
  EXPECT_EQ(faults.Handles(), handles);
  EXPECT_EQ(faults.Pointers(), pointers);
  EXPECT_EQ(faults.Locks(), locks);
  // The cookie is still live after the wrapper is gone, so the jar was left intact; it is then
  // disposed through the C interface.
  EXPECT_NE(MCIsACookie(jar, cookie), 0);
  EXPECT_EQ(MCDisposeJar(jar), kNoErr);
  EXPECT_TRUE(faults.NothingOutstanding());
}

TEST(CookieJarClass, DisposeAndFailures) {
  JarFaults faults;
  CookieJar<void*> jar;
  // With every new handle failing, Init cannot make the jar header, so the wrapper has no jar and
  // its other calls refuse work: NewCookie gives 0 and Count gives kArgErr.
  faults.FailEvery(JarFaults::kNewHandle);
  EXPECT_EQ(jar.Init(), kMemFullErr);
  EXPECT_EQ(jar.Jar(), nullptr);
  EXPECT_EQ(jar.NewCookie(nullptr), 0u);
  int32 count = 0;
  EXPECT_EQ(jar.Count(&count), kArgErr);
  faults.FailEvery(JarFaults::kNewHandle, false);

  ASSERT_EQ(jar.Init(1), kNoErr);
  ASSERT_NE(jar.NewCookie(&count), 0u);
  PointerArray cookies;
  // The array is given three values first, so the test can see that a failed List empties it
  // rather than leaving old values behind.
  ASSERT_EQ(cookies.Resize(3), kNoErr);
  faults.FailEvery(JarFaults::kResizeOrNewHandle);
  EXPECT_EQ(jar.List(&cookies), kMemFullErr);
  EXPECT_EQ(cookies.Count(), 0) << "a failed list leaves the array empty";
  faults.FailEvery(JarFaults::kResizeOrNewHandle, false);

  EXPECT_EQ(jar.Dispose(), kNoErr);
  // Dispose also clears Jar(), so the wrapper's destructor at the end of the test finds no jar to
  // report.
  EXPECT_EQ(jar.Jar(), nullptr);
  // Free releases any handle the array still holds, because its destructor would only run after
  // the outstanding check.
  cookies.Free();
  EXPECT_TRUE(faults.NothingOutstanding()) << "including the cookie's own lock";
}

TEST(PointerArray, ResizeKeepsValuesAndZeroesNewOnes) {
  PointerArray values;
  ASSERT_EQ(values.Resize(3), kNoErr);
  for (int32 i = 0; i < 3; ++i) ASSERT_EQ(values.Set(i, 10u + static_cast<uint32>(i)), kNoErr);
  ASSERT_EQ(values.Resize(5), kNoErr);
  ASSERT_EQ(values.Count(), 5);
  const uint32 expected[] = {10, 11, 12, 0, 0};
  for (int32 i = 0; i < 5; ++i) EXPECT_EQ(values.Get(i), expected[i]) << i;

  // Shrinking to 2 lowers the kept count, so growing to 4 zeroes indexes 2 and 3 even though the
  // handle once held 12 at index 2.
  ASSERT_EQ(values.Resize(2), kNoErr);
  ASSERT_EQ(values.Resize(4), kNoErr);
  EXPECT_EQ(values.Get(1), 11u);
  EXPECT_EQ(values.Get(2), 0u) << "values dropped by shrinking come back as zeros";

  EXPECT_EQ(values.Resize(0), kNoErr);
  EXPECT_EQ(values.Count(), 0);
}

TEST(PointerArray, IndexesOutsideTheArray) {
  PointerArray values;
  ASSERT_EQ(values.Resize(2), kNoErr);
  // -1 and INT32_MIN fail the negative test, 2 equals Count(), and 1000 lies far past it; each is
  // refused before the handle is touched.
  for (int32 index : {-1, 2, 1000, INT32_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(values.Set(index, 7), kArgErr);
    EXPECT_EQ(values.Get(index), 0u);
  }
  // A negative count is refused before count_ is cleared, so both values survive.
  EXPECT_EQ(values.Resize(-1), kArgErr);
  EXPECT_EQ(values.Count(), 2);
}

TEST(PointerArray, FailedResizeLeavesItEmpty) {
  JarFaults faults;
  PointerArray values;
  // 0x40000000 values of 4 bytes would need 2^32 bytes; Resize refuses this before calling the
  // allocator, which is why no system call is counted.
  EXPECT_EQ(values.Resize(0x40000000), kMemFullErr) << "4 GiB does not wrap to 0 bytes";
  EXPECT_EQ(values.Count(), 0);
  EXPECT_EQ(faults.Calls(), 0);

  faults.FailEvery(JarFaults::kResizeOrNewHandle);
  // A failing first allocation leaves count_ at the 0 it was set to before the call.
  EXPECT_EQ(values.Resize(4), kMemFullErr);
  EXPECT_EQ(values.Count(), 0);
  faults.FailEvery(JarFaults::kResizeOrNewHandle, false);

  ASSERT_EQ(values.Resize(2), kNoErr);
  ASSERT_EQ(values.Set(1, 9), kNoErr);
  faults.FailEvery(JarFaults::kResizeOrNewHandle);
  // A failed growth of an array that already holds values still clears count_, so Get(1) now lies
  // outside the range and answers 0.
  EXPECT_EQ(values.Resize(8), kMemFullErr);
  EXPECT_EQ(values.Count(), 0);
  EXPECT_EQ(values.Get(1), 0u);
  faults.FailEvery(JarFaults::kResizeOrNewHandle, false);
  // Free releases whatever handle the array still holds before the outstanding check.
  values.Free();
  EXPECT_TRUE(faults.NothingOutstanding());
}

}  // namespace
