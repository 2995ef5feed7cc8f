// The data zone: handles, the handle check, resizing, pointers and the byte routines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics_testing.h"
#include "memory/datazone.h"
#include "memory/memory.h"
#include "memory_test_support.h"

using dk::memory::HandleDataOffset;
using dk::memory::HandleHeader;
using dk::memory::kHandleHeaderSize;
namespace mt = dk::memory::testing;

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Subtracting kHandleHeaderSize lands on the header, or up to 7 bytes past it when filler sits
// between header and data; clearing the low three bits then finds the 8-aligned header. In the
// 32-bit layout, 12-byte data starts at header + 12, so data - 8 is header + 4, which rounds down
// to the header.
const HandleHeader* HeaderOf(DSHandle h) {
  return reinterpret_cast<const HandleHeader*>((Addr(*h) - kHandleHeaderSize) & ~uintptr_t{7});
}

// Byte i holds (i * 7 + 1) truncated to 8 bits, e.g. i = 40 gives 281, stored as 25. Holds checks
// the same pattern, so any byte lost, shifted or overwritten by a move shows as a mismatch.
void Fill(DSHandle h, uint32 n) {
  for (uint32 i = 0; i < n; ++i) (*h)[i] = static_cast<uint8>(i * 7 + 1);
}

bool Holds(DSHandle h, uint32 n) {
  for (uint32 i = 0; i < n; ++i)
    if ((*h)[i] != static_cast<uint8>(i * 7 + 1)) return false;
  return true;
}

}  // namespace

// Even a 0-byte handle gets a non-null master pointer, which is what tells a taken master pointer
// from an empty one.
TEST(DataZone, ZeroSizeHandleIsValidAndHasAData) {
  DSHandle h = DSNewHandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(DSHandleByteSize(h), 0u);
  EXPECT_EQ(DSCheckHandle(h), kNoErr);
  EXPECT_EQ(DSDisposeHandle(h), kNoErr);
}

TEST(DataZone, HeaderHoldsSizeAndOwnerAndDataFollowsTheEightByteRule) {
  // The sizes cover both cases of the rule: 4, 12, 20, 100 and 1004 leave 4 over a multiple of 8,
  // while 0, 1, 8 and 13 do not. In the 32-bit layout a 12-byte handle's data starts at 12 and an
  // 8-byte handle's at 8.
  for (uint32 n : {0u, 1u, 4u, 8u, 12u, 13u, 20u, 100u, 1004u}) {
    DSHandle h = DSNewHandle(n);
    ASSERT_NE(h, nullptr) << n;
    const HandleHeader* header = HeaderOf(h);
    EXPECT_EQ(header->size, n);
    EXPECT_EQ(header->owner, h);
    EXPECT_EQ(Addr(*h) - Addr(header), HandleDataOffset(n)) << n;
    EXPECT_EQ(Addr(header) % 8, 0u);
    // A 4-byte count in front of 8-byte elements leaves the elements 8-aligned.
    EXPECT_EQ((Addr(*h) + (n % 8 == 4 ? 4 : 0)) % 8, 0u) << n;
    DSDisposeHandle(h);
  }
}

TEST(DataZone, NewHClrZeroFills) {
  DSHandle h = DSNewHClr(333);
  ASSERT_NE(h, nullptr);
  for (uint32 i = 0; i < 333; ++i) ASSERT_EQ((*h)[i], 0) << i;
  DSDisposeHandle(h);
}

// After disposal the master pointer still lies in its block and holds a free-list link with bit 0
// set, so reading *h stays possible. Both the check and a second dispose see that bit and return
// kNotAHandleErr instead of freeing twice.
TEST(DataZone, FreedMasterPointerHasBitZeroAndIsNoHandle) {
  DSHandle h = DSNewHandle(16);
  ASSERT_EQ(DSDisposeHandle(h), kNoErr);
  EXPECT_EQ(Addr(*h) & 1, 1u);
  EXPECT_EQ(DSCheckHandle(h), kNotAHandleErr);
  EXPECT_EQ(DSDisposeHandle(h), kNotAHandleErr);
}

// foreign holds a real data pointer, but it lives on the stack and not in a master-pointer block,
// so the check rejects it even though the data's header is intact.
TEST(DataZone, CheckRejectsNullForeignAndInteriorAddresses) {
  EXPECT_EQ(DSCheckHandle(nullptr), kNotAHandleErr);
  DSHandle h = DSNewHandle(8);
  UPtr foreign = *h;
  EXPECT_EQ(DSCheckHandle(&foreign), kNotAHandleErr);
  // Inside the master-pointer block but not on a master-pointer boundary.
  for (size_t offset = 1; offset < sizeof(UPtr); ++offset)
    EXPECT_EQ(DSCheckHandle(reinterpret_cast<DSHandle>(Addr(h) + offset)), kNotAHandleErr) << offset;
  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<DSHandle>(Addr(h) + 1)), kNotAHandleErr);
  EXPECT_EQ(DSCheckHandle(h), kNoErr);
  DSDisposeHandle(h);
}

// The forged master pointer leads to a header whose owner is a, not b, so the check also compares
// the header's owner with the handle it was given. Restoring b shows that the forgery alone caused
// the rejection.
TEST(DataZone, CheckRejectsAMasterPointerWhoseBlockNamesAnotherOwner) {
  DSHandle a = DSNewHandle(8);
  DSHandle b = DSNewHandle(8);
  UPtr saved = *b;
  *b = *a;  // forged: b's master pointer shows a's data, whose header names a
  EXPECT_EQ(DSCheckHandle(b), kNotAHandleErr);
  EXPECT_EQ(DSDisposeHandle(b), kNotAHandleErr);
  EXPECT_EQ(DSCheckHandle(a), kNoErr);
  *b = saved;
  EXPECT_EQ(DSCheckHandle(b), kNoErr);
  DSDisposeHandle(a);
  DSDisposeHandle(b);
}

// A null master pointer has bit 0 clear, as a taken one does, but it has no data and so no header
// to match.
TEST(DataZone, TakenButEmptyMasterPointerIsNoHandle) {
  DSHandle h = DSNewHandle(8);
  UPtr saved = *h;
  *h = nullptr;
  EXPECT_EQ(DSCheckHandle(h), kNotAHandleErr);
  *h = saved;
  DSDisposeHandle(h);
}

// DSCheckHandle and DSDisposeHandle return kNotAHandleErr for a bad handle, but these two routines
// take the fatal path. Each call leaves exactly one debug line: a memory.cpp position followed by
// an empty message.
TEST(DataZone, NotAHandleIsFatalForByteSizeAndSetHandleSize) {
  CapturedDebugOutput captured;
  UPtr foreign = nullptr;
  EXPECT_THROW(DSHandleByteSize(&foreign), TerminateCalled);
  EXPECT_THROW(DSSetHandleSize(&foreign, 4), TerminateCalled);
  EXPECT_THROW(DSHandleByteSize(nullptr), TerminateCalled);
  ASSERT_EQ(captured.lines.size(), 3u);
  for (const std::string& line : captured.lines) {
    EXPECT_NE(line.find("memory.cpp("), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 3), "): ") << line;  // empty text
  }
}

TEST(DataZone, SetHandleSizeMovesTheDataAndFillsTheOldAreaWith0xDD) {
  // These are static because the observer is a plain function pointer. A lambda that captures
  // nothing can reach only statics.
  static std::vector<std::vector<uint8>> freedData;
  static uintptr_t watched;
  freedData.clear();
  DSHandle h = DSNewHandle(40);
  Fill(h, 40);
  UPtr before = *h;
  // The observer receives the start of the block, so the header's address identifies the handle's
  // old block.
  watched = Addr(HeaderOf(h));
  mt::SetHeapFreeObserver([](const void* block) {
    if (Addr(block) == watched) {
      // The observer runs before the free, so the old data is still readable here. Expecting 40
      // bytes of 0xDD proves they were overwritten before the block went back.
      const uint8* data = static_cast<const uint8*>(block) + HandleDataOffset(40);
      freedData.emplace_back(data, data + 40);
    }
  });
  // Shrinking by one byte could stay in place; the data must move all the same.
  ASSERT_EQ(DSSetHandleSize(h, 39), kNoErr);
  // This is cleared before the next resize, whose freed block could reuse the watched address.
  mt::SetHeapFreeObserver(nullptr);
  EXPECT_NE(*h, before);
  EXPECT_EQ(DSHandleByteSize(h), 39u);
  EXPECT_TRUE(Holds(h, 39));
  EXPECT_EQ(HeaderOf(h)->owner, h);
  ASSERT_EQ(freedData.size(), 1u);
  EXPECT_EQ(freedData[0], std::vector<uint8>(40, 0xDD));

  ASSERT_EQ(DSSetHandleSize(h, 4000), kNoErr);
  EXPECT_TRUE(Holds(h, 39));
  EXPECT_EQ(DSHandleByteSize(h), 4000u);
  EXPECT_EQ(DSCheckHandle(h), kNoErr);
  DSDisposeHandle(h);
}

// An equal size leaves the block alone, unlike the one-byte shrink above, which moves the data.
TEST(DataZone, SetHandleSizeToTheSameSizeMovesNothing) {
  DSHandle h = DSNewHandle(24);
  UPtr before = *h;
  EXPECT_EQ(DSSetHandleSize(h, 24), kNoErr);
  EXPECT_EQ(*h, before);
  DSDisposeHandle(h);
}

// 12 leaves 4 over a multiple of 8 and 16 does not, so a new 16-byte handle would start its data
// at 8 in the 32-bit layout. After the resize the data still starts at 12.
TEST(DataZone, SetHandleSizeKeepsTheHeaderLengthOfTheBlock) {
  DSHandle h = DSNewHandle(12);
  const size_t offset = Addr(*h) - Addr(HeaderOf(h));
  ASSERT_EQ(DSSetHandleSize(h, 16), kNoErr);
  EXPECT_EQ(Addr(*h) - Addr(HeaderOf(h)), offset);
  DSDisposeHandle(h);
}

// 0xFFFFFFF8 plus the header overflows 32 bits. The memory-full procedure hears the requested
// size, the handle keeps its 20 bytes, and it still passes the check.
TEST(DataZone, SetHandleSizeToEightBelowTwoToThe32GivesMemFullAndKeepsTheData) {
  MemoryFullCalls calls;
  DSHandle h = DSNewHandle(20);
  Fill(h, 20);
  EXPECT_EQ(DSSetHandleSize(h, 0xFFFFFFF8u), kMemFullErr);
  EXPECT_EQ(DSHandleByteSize(h), 20u);
  EXPECT_TRUE(Holds(h, 20));
  EXPECT_EQ(DSCheckHandle(h), kNoErr);
  EXPECT_EQ(calls.Get(), std::vector<uint32>{0xFFFFFFF8u});
  DSDisposeHandle(h);
}

TEST(DataZone, FailedResizeNeverLosesData) {
  DSHandle h = DSNewHandle(64);
  Fill(h, 64);
  UPtr before = *h;
  {
    // The temporary copy is had, the resize fails: the data ends up in the copy's block.
    MemoryFullCalls calls;
    // Skip 1, count 1: the copy's heap request succeeds and the resize's fails. The recorded count
    // is the resize's whole block, which is 8 + 100000 in the 32-bit layout.
    HeapFaults faults(1, 1);
    EXPECT_EQ(DSSetHandleSize(h, 100000), kMemFullErr);
    EXPECT_EQ(calls.Get(), std::vector<uint32>{static_cast<uint32>(HandleDataOffset(64) + 100000)});
  }
  // The data now lives in the copy's block, so the master pointer moved, and the new header names
  // h as its owner.
  EXPECT_NE(*h, before);
  EXPECT_EQ(DSHandleByteSize(h), 64u);
  EXPECT_TRUE(Holds(h, 64));
  EXPECT_EQ(HeaderOf(h)->owner, h);
  before = *h;
  {
    // Neither the copy nor the resize can be had: the handle itself stays as it was.
    HeapFaults faults(0, 2);
    EXPECT_EQ(DSSetHandleSize(h, 100000), kMemFullErr);
  }
  EXPECT_EQ(*h, before);
  EXPECT_EQ(DSHandleByteSize(h), 64u);
  EXPECT_TRUE(Holds(h, 64));
  {
    // No copy, but the resize works in the handle's own block.
    HeapFaults faults(0, 1);
    EXPECT_EQ(DSSetHandleSize(h, 128), kNoErr);
  }
  EXPECT_EQ(DSHandleByteSize(h), 128u);
  EXPECT_TRUE(Holds(h, 64));
  DSDisposeHandle(h);
}

// One failed heap request produces two calls to the procedure. The first reports the block's byte
// count, HandleDataOffset(100) + 100, and the second reports the requested 100.
TEST(DataZone, FailedNewHandleCallsTheMemoryFullProcedurePerLevel) {
  MemoryFullCalls calls;
  {
    HeapFaults faults(0, 1);
    EXPECT_EQ(DSNewHandle(100), nullptr);
  }
  EXPECT_EQ(calls.Get(), (std::vector<uint32>{static_cast<uint32>(HandleDataOffset(100) + 100), 100u}));
}

// Unlike the two-call case at 551, each of these oversized requests records a single call with the
// requested size.
TEST(DataZone, SizeWhoseBlockOverflows32BitsFailsLikeAShortage) {
  MemoryFullCalls calls;
  EXPECT_EQ(DSNewHandle(0xFFFFFFFCu), nullptr);
  EXPECT_EQ(DSNewHClr(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(calls.Get(), (std::vector<uint32>{0xFFFFFFFCu, 0xFFFFFFFFu}));
}

TEST(DataZone, AFreshZoneHasFiveBlocksAndThe50001stHandleOpensASixth) {
  // A fresh zone has 5 blocks of 10000 master pointers each, so live counts the handles other
  // tests hold. The loop takes exactly the 50000 - live master pointers that remain.
  // FreeMasterPointerCount includes those the calling thread keeps, so all counts here are seen
  // from this thread.
  if (mt::MasterPointerBlockCount() != 5) GTEST_SKIP() << "the zone has grown already";
  const int32 live = 50000 - mt::FreeMasterPointerCount();
  std::vector<DSHandle> handles;
  handles.reserve(50001);
  for (int32 i = live; i < 50000; ++i) {
    DSHandle h = DSNewHandle(4);
    ASSERT_NE(h, nullptr);
    // Each handle stores its index so the loop at 585 can prove that opening a sixth block moved
    // or overwrote no handle's data.
    std::memcpy(*h, &i, 4);
    handles.push_back(h);
  }
  EXPECT_EQ(mt::MasterPointerBlockCount(), 5);
  EXPECT_EQ(mt::FreeMasterPointerCount(), 0);
  {
    // With no master pointer left, a block that cannot be had fails the handle.
    MemoryFullCalls calls;
    HeapFaults faults(0, 1);
    EXPECT_EQ(DSNewHandle(4), nullptr);
    // The failed request is for the new MasterPointerBlock itself, 40004 bytes in the 32-bit
    // layout. It is followed by the handle's own 4 bytes.
    EXPECT_EQ(calls.Get(), (std::vector<uint32>{sizeof(dk::memory::MasterPointerBlock), 4u}));
  }
  DSHandle sixth = DSNewHandle(4);
  ASSERT_NE(sixth, nullptr);
  EXPECT_EQ(mt::MasterPointerBlockCount(), 6);
  // The sixth block adds 10000 master pointers, and the handle just made takes one of them.
  EXPECT_EQ(mt::FreeMasterPointerCount(), 9999);
  for (size_t i = 0; i < handles.size(); ++i) {
    ASSERT_EQ(DSCheckHandle(handles[i]), kNoErr) << i;
    int32 v;
    std::memcpy(&v, *handles[i], 4);
    ASSERT_EQ(v, live + static_cast<int32>(i));
  }
  for (DSHandle h : handles) ASSERT_EQ(DSDisposeHandle(h), kNoErr);
  EXPECT_EQ(DSDisposeHandle(sixth), kNoErr);
}

// Handles of a dozen master-pointer blocks, checked in an order that jumps from block to
// block so that the two cached blocks rarely hold the next one.
TEST(DataZone, HandlesOfManyBlocksPassTheCheckInAnyOrder) {
  std::vector<DSHandle> handles;
  // This grows the zone by taking 4-byte handles until a twelfth block exists. The first handles
  // may come from blocks that already held others.
  while (mt::MasterPointerBlockCount() < 12) {
    DSHandle h = DSNewHandle(4);
    ASSERT_NE(h, nullptr);
    handles.push_back(h);
  }
  const size_t n = handles.size();
  // Each step jumps 7919 handles ahead modulo n, so consecutive checks fall in far-apart blocks.
  for (size_t k = 0; k < n; ++k) ASSERT_EQ(DSCheckHandle(handles[k * 7919 % n]), kNoErr) << k;
  UPtr foreign = nullptr;
  EXPECT_EQ(DSCheckHandle(&foreign), kNotAHandleErr);
  // Disposing the even positions leaves every block partly taken. The following loop expects the
  // odd handles to pass and the even ones to fail.
  for (size_t k = 0; k < n; k += 2) ASSERT_EQ(DSDisposeHandle(handles[k]), kNoErr) << k;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = k * 7919 % n;
    ASSERT_EQ(DSCheckHandle(handles[i]), i % 2 ? kNoErr : kNotAHandleErr) << i;
  }
  for (size_t k = 1; k < n; k += 2) ASSERT_EQ(DSDisposeHandle(handles[k]), kNoErr) << k;
}

TEST(DataZone, DisposeNullHandleAndNullPointer) {
  // A null handle is accepted as nothing to do, while a null pointer is an argument error.
  EXPECT_EQ(DSDisposeHandle(nullptr), kNoErr);
  EXPECT_EQ(DSDisposePtr(nullptr), kArgErr);
}

TEST(DataZone, ResizeOrNewHandle) {
  DSHandle h = nullptr;
  // A null handle is made new; a non-null one is resized in place.
  EXPECT_EQ(DSResizeOrNewHandle(&h, 10), kNoErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSHandleByteSize(h), 10u);
  EXPECT_EQ(DSResizeOrNewHandle(&h, 30), kNoErr);
  EXPECT_EQ(DSHandleByteSize(h), 30u);
  DSDisposeHandle(h);
  h = nullptr;
  {
    HeapFaults faults(0, 1);
    // When the new handle cannot be had, the variable stays null and no handle leaks.
    EXPECT_EQ(DSResizeOrNewHandle(&h, 10), kMemFullErr);
  }
  EXPECT_EQ(h, nullptr);
}

TEST(DataZone, CopyIntoHandle) {
  DSHandle src = DSNewHandle(17);
  Fill(src, 17);
  DSHandle dst = nullptr;
  // A null destination gets a new handle holding a copy of the source's bytes.
  EXPECT_EQ(DSCopyIntoHandle(&dst, src), kNoErr);
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(DSHandleByteSize(dst), 17u);
  EXPECT_TRUE(Holds(dst, 17));

  DSHandle other = DSNewHandle(3);
  DSHandle existing = other;
  // An existing destination keeps its identity and is resized to the source's 17 bytes.
  EXPECT_EQ(DSCopyIntoHandle(&existing, src), kNoErr);
  EXPECT_EQ(existing, other);
  EXPECT_TRUE(Holds(existing, 17));

  {
    CapturedDebugOutput captured;
    UPtr data = *dst;
    // Copying a handle onto itself changes nothing and only prints the debug line.
    EXPECT_EQ(DSCopyIntoHandle(&dst, dst), kNoErr);
    EXPECT_EQ(*dst, data);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_NE(captured.lines[0].find("Should call DSHandToHand. This is a no-op"), std::string::npos);
  }

  // A null source leaves the destination variable null.
  EXPECT_EQ(DSCopyIntoHandle(&dst, nullptr), kNoErr);
  EXPECT_EQ(dst, nullptr);
  DSDisposeHandle(src);
  DSDisposeHandle(other);
}

TEST(DataZone, Pointers) {
  // A 0-byte pointer is still a real, non-null block that can be disposed.
  UPtr p = DSNewPtr(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(DSDisposePtr(p), kNoErr);
  UPtr z = DSNewPClr(100);
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(z[i], 0);
  EXPECT_EQ(DSDisposePtr(z), kNoErr);

  MemoryFullCalls calls;
  {
    HeapFaults faults(0, 2);
    EXPECT_EQ(DSNewPtr(0), nullptr);
    EXPECT_EQ(DSNewPClr(77), nullptr);
  }
  // Pointer requests report only their requested size, one call each, unlike handles, which report
  // the block size first.
  EXPECT_EQ(calls.Get(), (std::vector<uint32>{0u, 77u}));
}

TEST(DataZone, ByteRoutines) {
  // The result is the difference of the first unequal bytes, compared as unsigned: 'b' - 'c' = -1
  // and 0x80 - 0x01 = 127.
  EXPECT_EQ(CompareBlock("ab", "ac", 2), -1);
  const uint8 hi = 0x80, lo = 0x01;
  EXPECT_EQ(CompareBlock(&hi, &lo, 1), 127);
  EXPECT_EQ(CompareBlock("x", "y", 0), 0);
  EXPECT_EQ(CompareBlock("same", "same", 4), 0);

  char text[] = "0123456789";
  // The source comes first and the destination second, and overlap is allowed. Copying "01234" to
  // index 2 gives "01" + "01234" + "789".
  MoveBlock(text, text + 2, 5);
  EXPECT_STREQ(text, "0101234789");
  // In the other direction, "01234" from index 2 lands at index 0, and the tail "34789" is left as
  // it was.
  MoveBlock(text + 2, text, 5);
  EXPECT_STREQ(text, "0123434789");
  // A zero length with null addresses is accepted for both MoveBlock and ClearBlock.
  MoveBlock(nullptr, nullptr, 0);
  ClearBlock(text + 8, 2);
  EXPECT_EQ(std::memcmp(text, "01234347\0\0", 10), 0);
  ClearBlock(nullptr, 0);

  EXPECT_EQ(MinInt32(3, -4), -4);
  EXPECT_EQ(MaxInt32(3, -4), 3);
  EXPECT_EQ(MinInt32(INT32_MIN, INT32_MAX), INT32_MIN);
  EXPECT_EQ(MaxInt32(7, 7), 7);
}

TEST(DataZone, HandleHolderSetSize) {
  DSHandleHolder holder;
  // Sizing an empty holder to 0 makes no handle at all.
  EXPECT_EQ(holder.SetSize(0), kNoErr);
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(holder.SetSize(5), kNoErr);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(DSHandleByteSize(holder.Get()), 5u);
  EXPECT_EQ(holder.SetSize(9), kNoErr);
  EXPECT_EQ(DSHandleByteSize(holder.Get()), 9u);
  DSHandle h = holder.Get();
  // Size 0 disposes the held handle and empties the holder, so the old handle fails the check
  // afterward.
  EXPECT_EQ(holder.SetSize(0), kNoErr);
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(DSCheckHandle(h), kNotAHandleErr);
}

TEST(DataZone, HandleHolderReplaceGrowsAndShrinks) {
  DSHandleHolder holder(DSNewHandle(10));
  for (int i = 0; i < 10; ++i) (*holder.Get())[i] = static_cast<uint8>('a' + i);
  UPtr position = *holder.Get() + 2;
  // Replace swaps the 3 bytes "cde" at position for 5 bytes, shifting the tail "fghij" to index 7.
  // It also moves position along if the data moves.
  ASSERT_EQ(holder.Replace(&position, 3, 5), kNoErr);
  EXPECT_EQ(DSHandleByteSize(holder.Get()), 12u);
  EXPECT_EQ(position, *holder.Get() + 2);
  EXPECT_EQ(std::memcmp(*holder.Get() + 7, "fghij", 5), 0);
  EXPECT_EQ(std::memcmp(*holder.Get(), "ab", 2), 0);

  std::memcpy(position, "VWXYZ", 5);
  // Five bytes shrink to one: only 'V' of "VWXYZ" stays, followed by "fghij", for 8 bytes in all.
  ASSERT_EQ(holder.Replace(&position, 5, 1), kNoErr);
  EXPECT_EQ(DSHandleByteSize(holder.Get()), 8u);
  EXPECT_EQ(std::memcmp(*holder.Get(), "abVfghij", 8), 0);
  EXPECT_EQ(position, *holder.Get() + 2);

  UPtr unchanged = *holder.Get();
  // Equal old and new lengths neither resize nor move the data.
  EXPECT_EQ(holder.Replace(&position, 2, 2), kNoErr);
  EXPECT_EQ(*holder.Get(), unchanged);

  {
    HeapFaults faults(0, 2);
    // With both the copy and the resize failing, the contents are left byte for byte as they were.
    EXPECT_EQ(holder.Replace(&position, 1, 100000), kMemFullErr);
  }
  EXPECT_EQ(std::memcmp(*holder.Get(), "abVfghij", 8), 0);
}

TEST(DataZone, HandlesFromManyThreads) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 3000;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread fills its handles with its own number t, so a handle whose data landed in
    // another thread's block, or was overwritten, shows a wrong first byte. Errors are counted
    // rather than asserted inside the threads.
    threads.emplace_back([t, &failures] {
      std::vector<DSHandle> mine;
      for (int i = 0; i < kRounds; ++i) {
        // Sizes run from 1 to 200, e.g. t = 2 and i = 5 give (65 + 2) % 200 + 1 = 68.
        const uint32 n = static_cast<uint32>((i * 13 + t) % 200 + 1);
        DSHandle h = DSNewHandle(n);
        if (!h) {
          ++failures;
          continue;
        }
        std::memset(*h, t, n);
        mine.push_back(h);
        if (i % 3 == 0 && DSSetHandleSize(h, n + 50) != kNoErr) ++failures;
        if (i % 2 == 0) {
          // Every second round disposes the handle in the middle of the list, so handles of
          // different ages are freed between new ones.
          DSHandle victim = mine[mine.size() / 2];
          if (DSHandleByteSize(victim) > 0 && (*victim)[0] != t) ++failures;
          if (DSDisposeHandle(victim) != kNoErr) ++failures;
          mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(mine.size() / 2));
        }
      }
      // Each surviving handle must still pass the check before it is disposed.
      for (DSHandle h : mine)
        if (DSCheckHandle(h) != kNoErr || DSDisposeHandle(h) != kNoErr) ++failures;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(DataZone, AThreadThatEndsGivesItsFreeMasterPointersBack) {
  // FreeMasterPointerCount counts the zone's free list plus this thread's own, so the worker's
  // leftover free master pointers count here only if they went back to the zone when the worker
  // ended.
  const int32 freeBefore = mt::FreeMasterPointerCount();
  const int32 blocksBefore = mt::MasterPointerBlockCount();
  std::vector<DSHandle> kept;
  std::thread worker([&] {
    std::vector<DSHandle> made;
    for (int i = 0; i < 300; ++i) made.push_back(DSNewHandle(8));
    for (int i = 0; i < 300; ++i) {
      if (i % 2)
        kept.push_back(made[static_cast<size_t>(i)]);
      else
        DSDisposeHandle(made[static_cast<size_t>(i)]);
    }
  });
  worker.join();
  // All but the 150 handles still alive are free again, seen from this thread.
  if (mt::MasterPointerBlockCount() == blocksBefore) {
    EXPECT_EQ(mt::FreeMasterPointerCount(), freeBefore - 150);
  }
  for (DSHandle h : kept) {
    EXPECT_EQ(DSCheckHandle(h), kNoErr);
    EXPECT_EQ(DSDisposeHandle(h), kNoErr);
  }
  // After this thread disposes the kept 150, the count returns to where it began, provided no
  // block was added, which would add 10000 free master pointers.
  if (mt::MasterPointerBlockCount() == blocksBefore) {
    EXPECT_EQ(mt::FreeMasterPointerCount(), freeBefore);
  }
}

TEST(DataZone, AThreadThatOnlyDisposesGivesTheMasterPointersBackToo) {
  std::vector<DSHandle> made;
  for (int i = 0; i < 200; ++i) made.push_back(DSNewHandle(8));
  const int32 blocks = mt::MasterPointerBlockCount();
  const int32 freeBefore = mt::FreeMasterPointerCount();
  std::thread worker([&] {
    // The master pointers freed by this worker go to its own store, and they must reach the zone
    // when it ends for this thread to see 200 more.
    for (DSHandle h : made) EXPECT_EQ(DSDisposeHandle(h), kNoErr);
  });
  worker.join();
  if (mt::MasterPointerBlockCount() == blocks) {
    EXPECT_EQ(mt::FreeMasterPointerCount(), freeBefore + 200);
  }
}
