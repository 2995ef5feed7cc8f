// AllocTracker: live blocks, deactivation, the report's text, and a model of random use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/alloctracker.h"
#include "diagnostics_testing.h"

namespace {

// Report callback: each piece of report text is appended to the std::string given as the context
// pointer, so a test reads the whole report as one string.
void Collect(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

struct TrackerFixture : ::testing::Test {
  // Every fixture test starts its tracker; WithoutStateEverythingIsANoOp shows that without Start
  // nothing is kept.
  void SetUp() override { tracker.Start(3); }
  AllocTracker tracker;
  std::string out;
};

TEST_F(TrackerFixture, RecordsAndForgetsBlocks) {
  char block[10] = {};
  tracker.Record(block, sizeof block, "a.cpp", 1);
  EXPECT_EQ(tracker.Count(), 1);
  EXPECT_TRUE(tracker.Contains(block));
  tracker.Forget(block);
  EXPECT_EQ(tracker.Count(), 0);
  EXPECT_FALSE(tracker.Contains(block));
  // Forgetting a block that is no longer tracked leaves the count at 0.
  tracker.Forget(block);
  EXPECT_EQ(tracker.Count(), 0);
}

// Recording an address that is already live is treated as the allocator returning one pointer
// twice: the tracker prints the first record and its memory, then a final notice, and stops for
// good.
TEST_F(TrackerFixture, TheSameAddressTwiceDeactivatesForGood) {
  CapturedDebugOutput debugger;
  char block[4] = {'a', 'b', 'c', 'd'};
  char other[4];
  tracker.Record(block, 4, "a.cpp", 7);
  tracker.Record(block, 4, "b.cpp", 8);
  std::string said;
  for (const std::string& line : debugger.lines) said += line;
  EXPECT_EQ(said.rfind("Duplicate pointer first returned in this context:\n"
                       "----------------------\nFile a.cpp          ; Line 7     # "
                       "     4                                       1            0x",
                       0),
            0u)
      << said;
  EXPECT_NE(said.find("Memory Contents: abcd"), std::string::npos);
  EXPECT_EQ(said.substr(said.size() - 58),
            "memdebug deactivated. Malloc returned same pointer twice.\n");
  // After deactivation Count still gives the 2 records made so far, but Contains is false, later
  // Record and Forget calls change nothing and Report writes nothing.
  EXPECT_EQ(tracker.Count(), 2);
  EXPECT_FALSE(tracker.Contains(block));
  tracker.Record(other, 4, "c.cpp", 9);
  tracker.Forget(block);
  EXPECT_EQ(tracker.Count(), 2);
  EXPECT_FALSE(tracker.Contains(other));
  std::string out;
  tracker.Report(&Collect, &out, "t", false);
  EXPECT_EQ(out, "");
}

TEST_F(TrackerFixture, ReportListsLiveBlocksInAddressOrder) {
  static char blocks[3][16];
  std::strcpy(blocks[0], "first");
  std::strcpy(blocks[1], "second");
  // blocks[1] is recorded first, yet a.cpp's entry must come first because blocks[0] has the lower
  // address.
  tracker.Record(blocks[1], 16, "b.cpp", 20);
  tracker.Record(blocks[0], 16, "a.cpp", 10);
  tracker.Report(&Collect, &out, "Handle Leaks", false);

  EXPECT_EQ(out.rfind("****************************************\n"
                      "** List of currently allocated Handle Leaks          **\n"
                      "****************************************\n"
                      "                                     Size  Size Expression     Content "
                      "String      Alloc Number\n",
                      0),
            0u)
      << out;
  const size_t a = out.find("File a.cpp");
  const size_t b = out.find("File b.cpp");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_NE(out.find("Memory Contents: first"), std::string::npos);
  // The contents of blocks[0] also appear as a row of hex bytes.
  EXPECT_NE(out.find(" 66 69 72 73 74 00"), std::string::npos) << out;
  EXPECT_NE(out.find("\nNumber of unfreed items: 2\n\n2 Handle Leaks\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.substr(out.size() - 16), "\n2 Handle Leaks\n");

  // The count of printed entries is never reset.
  out.clear();
  tracker.Report(&Collect, &out, "Handle Leaks", false);
  // The 2 entries printed by the first report plus 2 from this one give 4.
  EXPECT_NE(out.find("Number of unfreed items: 4\n"), std::string::npos);
}

TEST_F(TrackerFixture, AnEmptyTrackerReportsNothing) {
  // With no live blocks not even the banner is written, and asking for decoded stacks changes
  // nothing.
  tracker.Report(&Collect, &out, "Pointer Leaks", true);
  EXPECT_EQ(out, "");
}

TEST_F(TrackerFixture, AZeroByteBlockDumpsWhatCanBeRead) {
  static char area[300];
  std::memset(area, 'z', sizeof area);
  // A size of 0 still gets a contents dump: the 255 characters after "Memory Contents: " are 254
  // bytes of the area and then the line end.
  tracker.Record(area, 0, "z.cpp", 1);
  tracker.Report(&Collect, &out, "t", false);
  const size_t at = out.find("Memory Contents: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.substr(at + 17, 255), std::string(254, 'z') + "\n");
}

TEST_F(TrackerFixture, DecodedReportsListTheAllocationStack) {
  int block = 0;
  tracker.Record(&block, sizeof block, "s.cpp", 5);
  // Passing true decodes the allocation stack, so the test program's module name appears in the
  // frames.
  tracker.Report(&Collect, &out, "t", true);
  EXPECT_NE(out.find(" - core_tests "), std::string::npos) << out;
}

// Node allocations of the trackers, counted from 0; those whose bit is set in gFailingNodes fail.
int gNodeRequests = 0;
uint32 gFailingNodes = 0;

// Requests from 32 on always succeed; the bound also keeps the shift below the 32-bit width of
// gFailingNodes.
void* ScriptedNodeAllocator(size_t bytes) {
  const int request = gNodeRequests++;
  return request < 32 && (gFailingNodes >> request & 1) ? nullptr : std::malloc(bytes);
}

TEST(AllocTracker, AFailedNodeAllocationTakesTheSpareNode) {
  struct Case {
    const char* what;
    uint32 failingNodes;  // bits: node allocation requests that fail
    bool deactivated;
  };
  // Requests: the first record's node, then the spare; each later record's node, then a new
  // spare when the old one was taken.
  const Case cases[] = {
      {"nothing fails", 0, false},
      {"the second record's node", 1u << 2, false},
      {"the second and the third record's nodes", 1u << 2 | 1u << 4, false},
      {"the first record's node, with no spare yet", 1u << 0, true},
      {"the first spare", 1u << 1, true},
      {"the second record's node and the spare's replacement", 1u << 2 | 1u << 3, true},
  };
  char blocks[3][8] = {};
  // With bits 2 and 4 set, the second record's node fails and takes the spare, request 3 replaces
  // the spare, and the third record's node (request 4) fails and takes the new one, so all three
  // blocks stay tracked; with bits 2 and 3 the replacement fails as well and the tracker
  // deactivates.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gNodeRequests = 0;
    gFailingNodes = c.failingNodes;
    // The scripted allocator is installed before the tracker exists and restored only after the
    // tracker's scope closes, so Start and every Record go through it.
    const auto oldAllocator = dk::diagnostics::testing::SetTrackerNodeAllocator(&ScriptedNodeAllocator);
    CapturedDebugOutput debugger;
    {
      AllocTracker tracker;
      tracker.Start(3);
      for (char* block : blocks) tracker.Record(block, sizeof *blocks, "n.cpp", 1);
      std::string said;
      for (const std::string& line : debugger.lines) said += line;
      // A failure that cannot be covered prints exactly this one line.
      EXPECT_EQ(said, c.deactivated ? "memdebug deactivated. Internal out of memory.\n" : "");
      // After deactivation Contains is false even for blocks recorded before the failure.
      for (char* block : blocks) EXPECT_EQ(tracker.Contains(block), !c.deactivated);
      if (!c.deactivated) {
        EXPECT_EQ(tracker.Count(), 3);
        tracker.Forget(blocks[1]);
        EXPECT_EQ(tracker.Count(), 2);
        EXPECT_FALSE(tracker.Contains(blocks[1]));
      }
    }
    dk::diagnostics::testing::SetTrackerNodeAllocator(oldAllocator);
  }
}

TEST(AllocTracker, WithoutStateEverythingIsANoOp) {
  AllocTracker tracker;
  int block = 0;
  tracker.Record(&block, 4, "a.cpp", 1);
  EXPECT_EQ(tracker.Count(), 0);
  EXPECT_FALSE(tracker.Contains(&block));
  std::string out;
  tracker.Report(&Collect, &out, "t", false);
  EXPECT_EQ(out, "");
}

// A tracker whose state the tests can inspect.
struct InspectedTracker : AllocTracker {
  // Exposes the tracker's state read-only so that the tree-balance check can look at it.
  const State* state() const { return state_; }
};

TEST(AllocTracker, AgreesWithASetOverRandomUse) {
  InspectedTracker tracker;
  tracker.Start(3);
  std::vector<char> arena(4096);
  std::set<const char*> live;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    // Any byte of the 4096-byte arena may be picked; the std::set mirrors which addresses should
    // be live.
    const char* p = arena.data() + rng() % arena.size();
    if (live.count(p)) {
      tracker.Forget(p);
      live.erase(p);
    } else if (rng() % 3 != 0) {
      tracker.Record(p, 1, "r.cpp", step);
      live.insert(p);
    } else {
      tracker.Forget(p);  // unknown: changes nothing
    }
    // At steps 0, 997, 1994 and so on, the count, the membership of every live address and the
    // balance of the tree of live records are all checked.
    if (step % 997 == 0) {
      ASSERT_EQ(tracker.Count(), static_cast<int32>(live.size()));
      for (const char* q : live) ASSERT_TRUE(tracker.Contains(q));
      ASSERT_TRUE(dk::diagnostics::testing::LiveTreeIsBalanced(tracker.state())) << step;
    }
  }
  std::string out;
  tracker.Report(&Collect, &out, "t", false);
  // Entries come in ascending address order.
  std::vector<unsigned long> addresses;
  // Every entry's address follows a run of 12 spaces, and the first "0x" in the report belongs to
  // the first entry because the banner has none; setting at to hex makes the next search start
  // past it.
  for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("            0x", at + 1)) {
    const size_t hex = out.find("0x", at);
    // stoul stops at the first non-hex character, so taking up to 16 characters reads just the
    // address digits.
    addresses.push_back(std::stoul(out.substr(hex + 2, 16), nullptr, 16));
    at = hex;
  }
  ASSERT_EQ(addresses.size(), live.size());
  EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
}

// Many live blocks, recorded and forgotten in shuffled orders: each keeps its own record, and
// the report lists the survivors in ascending address order with their allocation numbers.
TEST(AllocTracker, ManyLiveBlocksKeepTheirRecordsAndComeInAddressOrder) {
  InspectedTracker tracker;
  tracker.Start(3);
  constexpr size_t kBlocks = 20000;
  std::vector<uint64_t> arena(kBlocks);  // 8-byte cells, as adjacent master pointers are
  std::vector<size_t> order(kBlocks);
  for (size_t i = 0; i < kBlocks; ++i) order[i] = i;
  std::mt19937 rng(11);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<uint32> allocNumber(kBlocks);
  // Allocation numbers count records from 1 in recording order: the record made at step k gets k +
  // 1.
  for (size_t k = 0; k < kBlocks; ++k) {
    tracker.Record(&arena[order[k]], 8, "m.cpp", 3);
    allocNumber[order[k]] = static_cast<uint32>(k + 1);
  }
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<bool> alive(kBlocks, true);
  // Taking k = 0, 3, …, 19998 of a second shuffle forgets 6667 blocks and leaves 13333.
  for (size_t k = 0; k < kBlocks; k += 3) {
    tracker.Forget(&arena[order[k]]);
    alive[order[k]] = false;
  }
  ASSERT_TRUE(dk::diagnostics::testing::LiveTreeIsBalanced(tracker.state()));
  int32 survivors = 0;
  for (size_t i = 0; i < kBlocks; ++i) {
    ASSERT_EQ(tracker.Contains(&arena[i]), alive[i]) << i;
    survivors += alive[i] ? 1 : 0;
  }
  ASSERT_EQ(tracker.Count(), survivors);

  std::string out;
  tracker.Report(&Collect, &out, "t", false);
  std::vector<std::pair<unsigned long, unsigned long>> listed;  // address, allocation number
  // An entry's first line up to its allocation number: file, line, size and the empty name.
  const std::string head = "File m.cpp" + std::string(10, ' ') + "; Line 3" + std::string(4, ' ') +
                           " #      8" + std::string(34, ' ');
  // The head fixes the field widths, so the allocation number starts right after it and the
  // address follows at the next "0x".
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    const size_t number = at + head.size();
    const size_t hex = out.find("0x", number);
    // stoul skips the spaces before the number and stops at those after it.
    listed.emplace_back(std::stoul(out.substr(hex + 2, 16), nullptr, 16),
                        std::stoul(out.substr(number, hex - number)));
  }
  ASSERT_EQ(listed.size(), static_cast<size_t>(survivors));
  size_t next = 0;
  // Arena indices ascend with addresses, so the n-th surviving index must match the n-th listed
  // entry in address and allocation number.
  for (size_t i = 0; i < kBlocks; ++i) {
    if (!alive[i]) continue;
    EXPECT_EQ(listed[next].first, reinterpret_cast<uintptr_t>(&arena[i])) << i;
    EXPECT_EQ(listed[next].second, allocNumber[i]) << i;
    ++next;
  }
}

}  // namespace
