// SortArray against std::sort, and BinSearch with its insertion points.
#include "numeric/sortsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Each value is copied out with memcpy, so the pointers need no int32 alignment. The result is -1,
// 0 or 1 by comparison, not by subtraction, which could overflow for values far apart.
int32 CompareInt32(const void* a, const void* b) {
  int32 x;
  int32 y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Elements of any size whose key is their first byte or two (a 16-bit value).
int gKeyBytes = 2;

// The two-byte key is little-endian, with element[0] as the low byte. gKeyBytes is global because
// the compare callback takes no context, so it must be set before a sort begins.
uint16 KeyOf(const uint8* element) {
  return gKeyBytes == 1 ? element[0] : static_cast<uint16>(element[0] | (element[1] << 8));
}

int32 CompareByKey(const void* a, const void* b) {
  const uint16 x = KeyOf(static_cast<const uint8*>(a));
  const uint16 y = KeyOf(static_cast<const uint8*>(b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

using Element = std::vector<uint8>;

// Cuts the bytes into size-byte elements. The length must be a multiple of size, or the last slice
// would run past the end.
std::vector<Element> Split(const std::vector<uint8>& bytes, int size) {
  std::vector<Element> elements;
  for (size_t i = 0; i < bytes.size(); i += size)
    elements.emplace_back(bytes.begin() + i, bytes.begin() + i + size);
  return elements;
}

// Sorts with SortArray and checks the keys against std::sort and that no element was
// lost, duplicated or torn.
void ExpectSortsLikeStdSort(std::vector<uint8> bytes, int size) {
  gKeyBytes = size == 1 ? 1 : 2;
  std::vector<Element> reference = Split(bytes, size);
  const auto byKey = [](const Element& a, const Element& b) {
    return KeyOf(a.data()) < KeyOf(b.data());
  };
  // The count comes from the split, and the sort rearranges the raw bytes in place.
  SortArray(bytes.data(), static_cast<int32>(reference.size()), size, &CompareByKey);
  std::vector<Element> sorted = Split(bytes, size);

  // Only the keys are compared position by position, since elements with equal keys may come out
  // in any order. Sorting both lists by their whole bytes then compares them as multisets.
  std::sort(reference.begin(), reference.end(), byKey);
  ASSERT_EQ(sorted.size(), reference.size());
  for (size_t i = 0; i < sorted.size(); ++i)
    ASSERT_EQ(KeyOf(sorted[i].data()), KeyOf(reference[i].data())) << "at " << i;
  std::sort(sorted.begin(), sorted.end());
  std::sort(reference.begin(), reference.end());
  EXPECT_EQ(sorted, reference);
}

TEST(SortArray, SortsThreeInts) {
  int32 values[] = {3, 1, 2};
  SortArray(values, 3, sizeof(int32), &CompareInt32);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
}

// Any call at all is reported as a test failure.
int32 FailIfCalled(const void*, const void*) {
  ADD_FAILURE() << "a single element needs no comparison";
  return 0;
}

// One element, and a null array of count 0, must both return without calling the comparator.
TEST(SortArray, LeavesFewerThanTwoElementsAlone) {
  int32 one = 5;
  SortArray(&one, 1, sizeof one, &FailIfCalled);
  SortArray(nullptr, 0, sizeof one, &FailIfCalled);
  EXPECT_EQ(one, 5);
}

TEST(SortArray, MatchesStdSortOnRandomData) {
  // A fixed seed makes every run produce the same data.
  std::mt19937 random(20240601);
  const int counts[] = {2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 64, 100, 257, 1000, 4099};
  // Element sizes exchanged in 4-byte, 2-byte and single-byte units.
  const int sizes[] = {4, 12, 6, 2, 3, 5, 1};
  // Key ranges from heavy duplication to nearly unique keys.
  const int keyRanges[] = {2, 10, 65536};
  for (int size : sizes) {
    for (int count : counts) {
      for (int keyRange : keyRanges) {
        SCOPED_TRACE(testing::Message()
                     << count << " elements of " << size << " bytes, " << keyRange << " keys");
        std::vector<uint8> bytes(static_cast<size_t>(count) * size);
        for (auto& b : bytes) b = static_cast<uint8>(random());
        const int keyBytes = size == 1 ? 1 : 2;
        for (int i = 0; i < count; ++i) {
          // Single-byte keys can span only 256 values, so the range is capped there. Two-byte keys
          // are written low byte first, to match KeyOf.
          const uint32 key =
              random() % static_cast<uint32>(keyBytes == 1 ? std::min(keyRange, 256) : keyRange);
          bytes[i * size] = static_cast<uint8>(key);
          if (keyBytes == 2) bytes[i * size + 1] = static_cast<uint8>(key >> 8);
        }
        ExpectSortsLikeStdSort(bytes, size);
      }
    }
  }
}

// 100000 elements in five orders: sorted, reversed, constant, rising then falling, and alternating
// between small and large values.
TEST(SortArray, HandlesOrderedAndAdversarialPatterns) {
  const int count = 100000;
  std::vector<int32> patterns[5];
  for (int i = 0; i < count; ++i) {
    patterns[0].push_back(i);                              // ascending
    patterns[1].push_back(count - i);                      // descending
    patterns[2].push_back(7);                              // all equal
    patterns[3].push_back(i < count / 2 ? i : count - i);  // organ pipe
    patterns[4].push_back(i % 2 ? i : count - i);          // interleaved
  }
  for (auto& values : patterns) {
    std::vector<int32> expected = values;
    std::sort(expected.begin(), expected.end());
    SortArray(values.data(), count, sizeof(int32), &CompareInt32);
    EXPECT_EQ(values, expected);
  }
}

// A miss returns the complement of the insertion point. 25 belongs at index 2, giving ~2 = -3; 5
// belongs at 0, giving -1; 35 goes after all three, giving ~3 = -4. An empty array gives ~0 = -1
// for any key.
TEST(BinSearch, FindsOrGivesTheComplementOfTheInsertionPoint) {
  const int32 values[] = {10, 20, 30};
  struct Case {
    int32 key;
    int32 expected;
  };
  const Case cases[] = {{10, 0}, {20, 1}, {30, 2}, {25, -3}, {5, -1}, {15, -2}, {35, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(BinSearch(values, 3, sizeof(int32), &c.key, &CompareInt32), c.expected);
  }
  const int32 key = 1;
  EXPECT_EQ(BinSearch(values, 0, sizeof(int32), &key, &CompareInt32), -1);
}

// Duplicates are removed, so a found key has exactly one valid index. Keys from -1 to 1001 cover
// values below, between and above the stored range 0 to 999.
TEST(BinSearch, InsertionPointKeepsTheOrderOnRandomArrays) {
  std::mt19937 random(7);
  for (int count : {1, 2, 3, 10, 333}) {
    std::vector<int32> values(count);
    for (auto& v : values) v = static_cast<int32>(random() % 1000);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const int32 n = static_cast<int32>(values.size());
    for (int32 key = -1; key <= 1001; ++key) {
      const int32 r = BinSearch(values.data(), n, sizeof(int32), &key, &CompareInt32);
      if (r >= 0) {
        ASSERT_LT(r, n);
        EXPECT_EQ(values[r], key);
      } else {
        const int32 at = ~r;
        ASSERT_LE(at, n);
        EXPECT_FALSE(std::binary_search(values.begin(), values.end(), key)) << key;
        if (at > 0) {
          EXPECT_LT(values[at - 1], key);
        }
        if (at < n) {
          EXPECT_GT(values[at], key);
        }
      }
    }
  }
}

// Compares a key with an element in the order the context names.
int32 CompareDescendingWhenAsked(const void* key, const void* element, void* context) {
  const bool descending = *static_cast<bool*>(context);
  const int32 c = CompareInt32(key, element);
  // c is -1, 0 or 1, so negating it reverses the order without overflow.
  return descending ? -c : c;
}

// In the descending array {30, 20, 10}, 25 belongs at index 1, giving ~1 = -2, and 35 belongs at
// index 0, giving -1.
TEST(BinSearchCtx, PassesTheContextToEachComparison) {
  const int32 descending[] = {30, 20, 10};
  bool isDescending = true;
  const int32 keys[] = {20, 25, 35};
  const int32 expected[] = {1, -2, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BinSearchCtx(descending, 3, sizeof(int32), &keys[i], &CompareDescendingWhenAsked,
                           &isDescending),
              expected[i]);
  }
}

}  // namespace
