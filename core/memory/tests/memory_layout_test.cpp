// The exact 32-bit Windows layout, where pointers are 32 bits wide (win32): 40004-byte master-pointer
// blocks, 8-byte headers, data at 8 or 12.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "memory/datazone.h"
#include "memory/memory.h"

namespace {

uint32 Word(const uint8* at) {
  uint32 v;
  std::memcpy(&v, at, 4);
  return v;
}

}  // namespace

TEST(DataZoneLayout, MasterPointerBlockHeaderAndZoneRecord) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "checks the 32-bit Windows layout";
  EXPECT_EQ(sizeof(dk::memory::MasterPointerBlock), 40004u);
  EXPECT_EQ(dk::memory::kHandleHeaderSize, 8u);
  EXPECT_EQ(sizeof(dk::memory::DSZone), 16u);
}

TEST(DataZoneLayout, TwelveByteHandleDataStartsAt12AndEightByteAt8) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "checks the 32-bit Windows layout";
  DSHandle twelve = DSNewHandle(12);
  const uint8* data = *twelve;
  // Block: size, handle, 4 filler bytes, data.
  EXPECT_EQ(Word(data - 12), 12u);
  EXPECT_EQ(Word(data - 8), static_cast<uint32>(reinterpret_cast<uintptr_t>(twelve)));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data - 12) % 8, 0u);

  DSHandle eight = DSNewHandle(8);
  data = *eight;
  EXPECT_EQ(Word(data - 8), 8u);
  EXPECT_EQ(Word(data - 4), static_cast<uint32>(reinterpret_cast<uintptr_t>(eight)));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data - 8) % 8, 0u);

  DSHandle zero = DSNewHandle(0);
  EXPECT_EQ(Word(*zero - 8), 0u);
  EXPECT_EQ(Word(*zero - 4), static_cast<uint32>(reinterpret_cast<uintptr_t>(zero)));
  for (DSHandle h : {twelve, eight, zero}) DSDisposeHandle(h);
}

TEST(DataZoneLayout, FreeMasterPointersLinkWithBitZero) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "checks the 32-bit Windows layout";
  DSHandle a = DSNewHandle(4);
  DSHandle b = DSNewHandle(4);
  DSDisposeHandle(a);
  DSDisposeHandle(b);
  // b went back last, so it heads the free list and links to a.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(*b), reinterpret_cast<uintptr_t>(a) | 1u);
  DSHandle again = DSNewHandle(4);
  EXPECT_EQ(again, b);
  DSDisposeHandle(again);
}
