// The element store and PathRef: interning, append, validity, element access, the common
// ancestor, garbage collection and the lock order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics_testing.h"
#include "diagnostics/dkexcept.h"
#include "paths/pathref.h"
#include "paths/pathstore.h"

namespace {

// Reads a text in the display form, which gives drive-letter and backslash paths.
PathRef Win(const std::string& text) { return PathRef(text, "pathref_display"); }

std::string WinText(const PathRef& p) {
  std::string out;
  EXPECT_EQ(p.ToString(&out, "pathref_display"), kNoErr);
  return out;
}

TEST(PathStore, AppendSteps) {
  struct Case {
    std::string start, name, result;
  };
  // Both ".." and "" drop the last element, except that ".." on a relative path with nothing left
  // to drop adds another level ("." becomes "..", ".." becomes "..\.."); on a drive or UNC root
  // either one leaves the absolute path without elements, whose text is empty.
  const std::vector<Case> cases = {
      {"a\\b", ".", "a\\b"},   {"a\\b", "..", "a"},       {"a\\b", "", "a"},
      {".", "..", ".."},       {"..", "..", "..\\.."},     {"C:\\x", "..", "C:\\"},
      {"C:\\", "..", ""},  {"C:\\x", "y", "C:\\x\\y"}, {"\\\\s\\h", "..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " + \"" + c.name + "\"");
    PathRef p = Win(c.start);
    p.Append(c.name);
    EXPECT_EQ(WinText(p), c.result);
  }
}

TEST(PathStore, AppendToTheNullPathOrNoElementRaises1) {
  // Both the null kind and a path without an element reject Append with a DKExcept whose code is
  // kArgErr and whose detail names the method.
  for (int32 kind : {kPathNull, kPathOther}) {
    PathRef p(kind);
    try {
      p.Append("x");
      ADD_FAILURE() << "no exception for kind " << kind;
    } catch (const DKExcept& e) {
      EXPECT_EQ(e.Code(), kArgErr);
      EXPECT_STREQ(e.Detail(), "Append(PathRef::StringType)");
    }
  }
}

TEST(PathStore, ElementsAreInternedAndCaseSensitive) {
  PathRef a = Win("C:\\interned");
  // b starts as a copy of a; appending the same name to each finds the same interned element, and
  // the second Append adds exactly one reference.
  PathRef b = a;
  a.Append("x");
  const int32 count = a.Element()->mReferences.load();
  b.Append("x");
  EXPECT_EQ(a.Element(), b.Element());
  EXPECT_EQ(b.Element()->mReferences.load(), count + 1);

  PathRef upper = Win("C:\\interned\\A");
  PathRef lower = Win("C:\\interned\\a");
  EXPECT_NE(upper.Element(), lower.Element());
  // The third argument of ElementsEqual selects a case-sensitive comparison; "A" and "a" are
  // distinct elements that match only when case is ignored.
  EXPECT_TRUE(ElementsEqual(upper.Element(), lower.Element(), false));
  EXPECT_FALSE(ElementsEqual(upper.Element(), lower.Element(), true));
  // Ignoring case, all three elements C, interned, A/a match; comparing exactly, only two do, so
  // the common element is "C:\interned" and -1 says the first path sorts first.
  EXPECT_EQ(CommonPrefix(upper, lower, false).depth, 3);
  const CommonPrefixResult exact = CommonPrefix(upper, lower, true);
  EXPECT_EQ(exact.depth, 2);
  EXPECT_EQ(exact.common, Win("C:\\interned").Element());
  EXPECT_EQ(exact.comparison, -1);  // "A" sorts before "a"
}

TEST(PathStore, ValidityByKind) {
  // A bare absolute or relative kind is valid without elements, while a bare UNC kind, the null
  // kind and a default PathRef are not; a parsed UNC path is valid and reports only kPathUNC.
  EXPECT_TRUE(PathRef(kPathAbsolute).IsValid());
  EXPECT_TRUE(PathRef(kPathRelative).IsValid());
  EXPECT_FALSE(PathRef(kPathUNC).IsValid());
  EXPECT_FALSE(PathRef(kPathNull).IsValid());
  EXPECT_FALSE(PathRef().IsValid());
  EXPECT_TRUE(Win("\\\\srv\\share").IsValid());
  EXPECT_TRUE(Win("\\\\srv\\share").IsKind(kPathUNC));
  EXPECT_FALSE(Win("\\\\srv\\share").IsKind(kPathAbsolute));
}

TEST(PathStore, ElementAtCountsFromBothEnds) {
  // ElementAt takes 0 to depth-1 from the root and -1 to -depth from the end; anything beyond
  // gives null.
  const PathRef p = Win("C:\\a\\b");
  EXPECT_EQ(p.ElementAt(0)->name, "C");
  EXPECT_EQ(p.ElementAt(2)->name, "b");
  EXPECT_EQ(p.ElementAt(-1)->name, "b");
  EXPECT_EQ(p.ElementAt(-3)->name, "C");
  EXPECT_EQ(p.ElementAt(3), nullptr);
  EXPECT_EQ(p.ElementAt(-4), nullptr);
  // The parent's element is the path's element at index 1, so for "C:\a\b" it is "a"; the
  // element-less absolute path has a null parent element.
  EXPECT_EQ(p.Parent().Element(), p.ElementAt(1));
  EXPECT_EQ(PathRef(kPathAbsolute).Parent().Element(), nullptr);
}

TEST(PathStore, CommonPrefixOfDifferentRootsAndOfARoot) {
  // Paths on different roots have no common prefix and give kArgErr.
  EXPECT_EQ(CommonPrefix(Win("C:\\a"), Win("\\\\s\\h\\a"), false).err, kArgErr);
  // Against the element-less root the common depth is 0, the comparison is 1 because the first
  // path is longer, and the common element is the shared root element.
  const CommonPrefixResult r = CommonPrefix(Win("C:\\a"), PathRef(kPathAbsolute), false);
  EXPECT_EQ(r.err, kNoErr);
  EXPECT_EQ(r.depth, 0);
  EXPECT_EQ(r.comparison, 1);
  EXPECT_EQ(r.common, PathRef(kPathAbsolute).Element());
}

TEST(PathStore, ReleasingAFreeElementIsReported) {
  PathItemElement* e;
  {
    PathRef p = Win("C:\\released-once");
    e = p.Element();
  }
  // The last PathRef leaving scope drops the count to 0 without freeing the element, so e can
  // still be read here.
  ASSERT_EQ(e->mReferences.load(), 0);
  CapturedDebugOutput out;
  // A release at zero returns -1 and logs a message; the retain comes before the ASSERT because a
  // failed ASSERT would return early and skip it.
  EXPECT_EQ(ElementRelease(e), -1);
  ElementRetain(e);
  ASSERT_FALSE(out.lines.empty());
  EXPECT_NE(out.lines.back().find("Release of PathItemElement, but we did not have enough retains"),
            std::string::npos);
}

TEST(PathStore, ADroppedElementIsRevivedByLookup) {
  PathItemElement* e;
  {
    PathRef p = Win("C:\\revived");
    e = p.Element();
  }
  // Nothing collects garbage in between, so the lookup finds the same zero-count element and takes
  // it back up to one reference.
  EXPECT_EQ(e->mReferences.load(), 0);
  PathRef again = Win("C:\\revived");
  EXPECT_EQ(again.Element(), e);
  EXPECT_EQ(e->mReferences.load(), 1);
}

TEST(PathStore, NewBlocksGoFirstAndGarbageCollectionFreesThem) {
  // A full sweep first leaves only blocks still in use, giving a steady baseline count.
  GarbageCollect(kGCSweepAndFree);
  const int32 before = dk::paths::testing::BlockCount();
  std::vector<PathRef> held;
  {
    PathRef parent = Win("C:\\many");
    // Three blocks' worth of children must add at least two new blocks; held keeps every child
    // alive after parent goes out of scope.
    for (int32 i = 0; i < 3 * kElementsPerBlock; ++i) {
      PathRef child = parent;
      child.Append("e" + std::to_string(i));
      held.push_back(child);
    }
  }
  const int32 grown = dk::paths::testing::BlockCount();
  ASSERT_GE(grown, before + 2);
  // The newest element lives in the newest block, at the head of the list: garbage
  // collection in mode 0 keeps every block.
  EXPECT_EQ(GarbageCollect(kGCSweep) % kPathBlockReportedBytes, 0u);
  EXPECT_EQ(dk::paths::testing::BlockCount(), grown);
  held.clear();
  // With the children released, a full sweep frees every added block and reports at least the
  // fixed byte count for each one.
  const uint32 reclaimed = GarbageCollect(kGCSweepAndFree);
  EXPECT_EQ(dk::paths::testing::BlockCount(), before);
  EXPECT_GE(reclaimed, uint32(grown - before) * kPathBlockReportedBytes);
  // A freed child element is made again on demand with the same text.
  EXPECT_EQ(WinText(Win("C:\\many\\e7")), "C:\\many\\e7");
}

// A child lookup that must make an element waits for the storage lock without holding the
// tree lock, so a garbage collection (storage lock, then tree lock) cannot deadlock with it.
TEST(PathStore, ChildCreationNeverHoldsTheTreeLockWhileWaitingForStorage) {
  // The counter gives each run, as under test repetition, a fresh parent so "new" has to be
  // created rather than found.
  static int run = 0;
  PathRef parent = Win("C:\\lockorder" + std::to_string(run++));
  PathRef existing = parent;
  // "old" is made before the storage lock is taken, so the finder only has to look it up.
  existing.Append("old");
  std::atomic<bool> made{false}, found{false};
  std::thread maker, finder;
  {
    // While this holder lives the storage lock is held; maker needs new storage for "new" and has
    // to wait until the scope ends.
    dk::paths::testing::StorageLockHolder collecting;
    maker = std::thread([&] {
      PathRef p = parent;
      p.Append("new");
      made = true;
    });
    // The 50 ms pause lets maker reach its wait before finder starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A lookup needs only the tree lock; with the storage lock held elsewhere it must go on.
    finder = std::thread([&] {
      PathRef p = parent;
      p.Append("old");
      found = true;
    });
    // finder is given up to 200 polls of 10 ms, two seconds in all, to finish while maker is still
    // blocked.
    for (int i = 0; i < 200 && !found; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(found);
    EXPECT_FALSE(made);
  }
  // Leaving the scope dropped the storage lock, so maker can now finish and both threads join.
  maker.join();
  finder.join();
  EXPECT_TRUE(made);
}

// Threads make and drop paths while garbage collection frees blocks: every path a thread
// holds keeps its text, and no lock order stalls anyone.
TEST(PathStore, MakingPathsWhileCollectingGarbage) {
  std::atomic<bool> stop{false};
  std::atomic<int32> wrong{0};
  std::vector<std::thread> makers;
  for (int t = 0; t < 3; ++t) {
    makers.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        // The folder names cycle through d0 to d6, so parents are shared and reused while the
        // collector keeps freeing blocks.
        const std::string text = "C:\\stress" + std::to_string(t) + "\\d" + std::to_string(i % 7) + "\\f" + std::to_string(i);
        PathRef p = Win(text);
        PathRef q = p.Parent();
        q.Append("g" + std::to_string(i));
        // p is checked after a sibling was appended to its parent, so its element must still hold
        // its text.
        if (WinText(p) != text) ++wrong;
      }
    });
  }
  std::thread collector([&] {
    while (!stop) GarbageCollect(kGCSweepAndFree);
  });
  for (std::thread& m : makers) m.join();
  stop = true;
  collector.join();
  EXPECT_EQ(wrong, 0);
}

TEST(PathStore, CachedItemsAreFlushedByGarbageCollection) {
  struct Item : PathCachedItem {
    explicit Item(int* deleted) : deleted(deleted) {}
    ~Item() override { ++*deleted; }
    // The item asks to stay while its element is referenced and reports 100 bytes.
    bool StaysWhileReferenced() const override { return true; }
    uint32 ByteSize() const override { return 100; }
    int* deleted;
  };
  int deleted = 0;
  PathItemElement* e;
  {
    PathRef p = Win("C:\\cached");
    e = p.Element();
    ASSERT_TRUE(ElementAddCachedItem(e, new Item(&deleted)));
    GarbageCollect(kGCSweep);
    EXPECT_EQ(deleted, 0);  // the element is referenced and the item stays
  }
  // Once the element's last reference is gone, a sweep deletes the item exactly once and reports
  // more than the item's own 100 bytes.
  EXPECT_GE(GarbageCollect(kGCSweep), 100u + 32u + 12u);
  EXPECT_EQ(deleted, 1);
}

TEST(PathStore, DisplayTextFollowsChanges) {
  PathRef p = Win("C:\\shown");
  // DisplayText follows both Append and assignment of a different path.
  EXPECT_EQ(p.DisplayText(), "C:\\shown");
  p.Append("more");
  EXPECT_EQ(p.DisplayText(), "C:\\shown\\more");
  p = Win("\\\\srv\\share");
  EXPECT_EQ(p.DisplayText(), "\\\\srv\\share");
}

}  // namespace
