// Tracked allocation and the core's object allocation over it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "memory/objectalloc.h"
#include "services/services.h"

namespace {

// From construction, the next n heap requests fail; the destructor turns the failures off again.
class FailRequests {
 public:
  explicit FailRequests(int32 n) { dk::memory::testing::FailHeapRequests(0, n); }
  ~FailRequests() { dk::memory::testing::StopFailingHeapRequests(); }
};

struct Base {
  virtual ~Base() = default;
  int base = 1;
};
struct Other {
  virtual ~Other() = default;
  long other = 2;
};
// Base is the second base, so a Base* points past the object's start. DKDelete finds the block
// through dynamic_cast<void*>.
struct Derived : Other, Base {
  explicit Derived(std::string t) : text(std::move(t)) {}
  std::string text;
};

// DKNew must free the block when the constructor throws, then rethrow the int.
struct Thrower {
  Thrower() { throw 42; }
};

struct Tracked : DKTrackedObject {
  int value = 5;
};

}  // namespace

// TrackedMalloc works whether or not its service is started, and 0 bytes still give a non-null
// block.
TEST(TrackedMalloc, AllocatesAndFreesWithAndWithoutItsService) {
  void* a = TrackedMalloc(24, __FILE__, __LINE__);
  ASSERT_NE(a, nullptr);
  std::memset(a, 1, 24);
  TrackedFree(a);
  TrackedFree(nullptr);

  ASSERT_EQ(gTrackedMallocFreeService.Start(), kNoErr);
  void* b = TrackedMalloc(0);
  ASSERT_NE(b, nullptr);
  TrackedFree(b);
  EXPECT_EQ(gTrackedMallocFreeService.Stop(), kNoErr);
}

TEST(TrackedMalloc, ObjectAllocationThrowsBadAllocationOrGivesNull) {
  // Two failures are set: one for the throwing call and one for the nothrow call.
  FailRequests fail(2);
  try {
    DKAllocObject(16);
    ADD_FAILURE() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  EXPECT_EQ(DKAllocObjectNoThrow(16), nullptr);
}

TEST(TrackedMalloc, NewAndDeleteObjects) {
  Derived* d = DKNew<Derived>("text");
  EXPECT_EQ(d->text, "text");
  Base* asBase = d;
  DKDelete(asBase);  // frees the whole object through its virtual destructor
  EXPECT_THROW(DKNew<Thrower>(), int);
  DKDelete<Base>(nullptr);

  Tracked* t = new Tracked;
  EXPECT_EQ(t->value, 5);
  delete t;
  Tracked* many = new Tracked[3];
  delete[] many;
  {
    // The nothrow operator new of DKTrackedObject turns the failed request into null instead of
    // throwing.
    FailRequests fail(1);
    EXPECT_EQ(new (std::nothrow) Tracked, nullptr);
  }
}
