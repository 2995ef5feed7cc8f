#include "handlerowindex.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace dk::gridedit {
namespace {

// Handles of three shapes: small numbers, pointer-like (aligned) and ones that differ only in
// their high bits, which a hash of the low bits would pile into one slot.
struct HandleFamily {
  const char* what;
  uintptr_t (*handle)(int32_t i);
};

const HandleFamily kFamilies[] = {
    {"consecutive", [](int32_t i) { return uintptr_t(i) + 1; }},
    {"aligned", [](int32_t i) { return (uintptr_t(i) + 1) << 12; }},
    {"high bits", [](int32_t i) { return (uintptr_t(i) + 1) << (8 * sizeof(uintptr_t) - 12); }},
};

TEST(HandleRowIndex, AgreesWithAMapThroughGrowthOverwritesAndClears) {
  constexpr int32_t kHandles = 1000;  // past several doublings of the slots
  for (const HandleFamily& family : kFamilies) {
    HandleRowIndex index;
    std::unordered_map<uintptr_t, int32_t> expected;
    EXPECT_EQ(index.find(family.handle(0)), -1) << family.what;
    for (int32_t i = 0; i < kHandles; ++i) {
      index.set(family.handle(i), i);
      expected[family.handle(i)] = i;
      // Every third handle moves to another row: still one entry.
      if (i % 3 == 0) {
        index.set(family.handle(i / 2), kHandles + i);
        expected[family.handle(i / 2)] = kHandles + i;
      }
    }
    for (const auto& [handle, row] : expected) {
      ASSERT_EQ(index.find(handle), row) << family.what << " handle " << handle;
    }
    EXPECT_EQ(index.find(family.handle(kHandles)), -1) << family.what;

    // Every row changed in place.
    index.forEachRow([](int32_t& row) { row = 2 * row + 1; });
    for (const auto& [handle, row] : expected) {
      ASSERT_EQ(index.find(handle), 2 * row + 1) << family.what;
    }

    index.clear();
    for (const auto& entry : expected) ASSERT_EQ(index.find(entry.first), -1) << family.what;
    index.reserve(10);
    index.set(family.handle(7), 3);
    EXPECT_EQ(index.find(family.handle(7)), 3) << family.what;
    EXPECT_EQ(index.find(family.handle(8)), -1) << family.what;
  }
}

}  // namespace
}  // namespace dk::gridedit
