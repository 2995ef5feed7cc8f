// In-place sort and binary search over arrays of fixed-size elements.
#include "numeric/sortsearch.h"

#include <cstddef>
#include <cstring>

namespace {

// Exchanges two elements in the widest units their size allows.
template <typename Unit>
void ExchangeInUnits(uint8* a, uint8* b, size_t size) {
  for (size_t offset = 0; offset < size; offset += sizeof(Unit)) {
    Unit ua;
    Unit ub;
    std::memcpy(&ua, a + offset, sizeof ua);
    std::memcpy(&ub, b + offset, sizeof ub);
    std::memcpy(a + offset, &ub, sizeof ub);
    std::memcpy(b + offset, &ua, sizeof ua);
  }
}

using ExchangeProc = void (*)(uint8* a, uint8* b, size_t size);

ExchangeProc ExchangeFor(size_t size) {
  if (size % 4 == 0) return &ExchangeInUnits<uint32>;
  if (size % 2 == 0) return &ExchangeInUnits<uint16>;
  return &ExchangeInUnits<uint8>;
}

// The array being sorted, addressed by element index.
class SortedRange {
 public:
  SortedRange(void* base, int32 size, CompareProc compare)
      : base_(static_cast<uint8*>(base)),
        size_(static_cast<size_t>(size)),
        compare_(compare),
        exchange_(ExchangeFor(size_)) {}

  int32 Compare(int32 a, int32 b) const { return compare_(At(a), At(b)); }
  void Exchange(int32 a, int32 b) const { exchange_(At(a), At(b), size_); }

  // Orders lo, the middle element and hi among themselves; returns the middle's index.
  int32 MedianOfThree(int32 lo, int32 hi) const {
    const int32 mid = lo + (hi - lo) / 2;
    if (Compare(lo, mid) > 0) Exchange(lo, mid);
    if (Compare(lo, hi) > 0) Exchange(lo, hi);
    if (Compare(mid, hi) > 0) Exchange(mid, hi);
    return mid;
  }

  // Partitions lo..hi (at least four elements) around the median of three, kept at hi - 1
  // while the partition runs; lo and hi already lie on the correct sides of it. Returns
  // the pivot's final index, which is above lo and below hi.
  int32 Partition(int32 lo, int32 hi) const {
    const int32 mid = MedianOfThree(lo, hi);
    const int32 pivot = hi - 1;
    if (mid != pivot) Exchange(mid, pivot);
    int32 i = lo;
    int32 j = pivot;
    for (;;) {
      ++i;
      if (i == j) break;
      if (Compare(i, pivot) < 0) continue;
      do {
        --j;
      } while (j != i && Compare(j, pivot) > 0);
      if (j == i) break;
      Exchange(i, j);
    }
    if (i != pivot) Exchange(i, pivot);
    return i;
  }

 private:
  uint8* At(int32 index) const { return base_ + static_cast<size_t>(index) * size_; }

  uint8* base_;
  size_t size_;
  CompareProc compare_;
  ExchangeProc exchange_;
};

template <typename CompareToElement>
int32 SearchSorted(const void* base, int32 count, int32 size, CompareToElement compareTo) {
  if (count <= 0) return -1;
  const auto* elements = static_cast<const uint8*>(base);
  int32 low = 0;
  int32 high = count - 1;
  int32 mid = 0;
  int32 last = 0;
  while (low <= high) {
    mid = low + (high - low) / 2;
    last = compareTo(elements + static_cast<size_t>(mid) * static_cast<size_t>(size));
    if (last == 0) return mid;
    if (last < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return ~(last < 0 ? mid : mid + 1);
}

}  // namespace

void SortArray(void* base, int32 count, int32 size, CompareProc compare) {
  if (count < 2 || size <= 0) return;
  const SortedRange range(base, size, compare);

  // Each range continued with is at most about half of the one it came from, so the
  // pushed ranges nest at most 32 deep for any int32 count.
  struct Pending {
    int32 lo;
    int32 hi;
  };
  Pending stack[64];
  int depth = 0;
  int32 lo = 0;
  int32 hi = count - 1;
  for (;;) {
    const int32 length = hi - lo + 1;
    if (length >= 4) {
      const int32 p = range.Partition(lo, hi);
      if (hi - p < p - lo) {
        if (p - 1 > lo) stack[depth++] = {lo, p - 1};
        lo = p;
      } else {
        if (hi > p + 1) stack[depth++] = {p + 1, hi};
        hi = p;
      }
      continue;
    }
    if (length == 3) {
      range.MedianOfThree(lo, hi);
    } else if (length == 2 && range.Compare(lo, hi) > 0) {
      range.Exchange(lo, hi);
    }
    if (depth == 0) return;
    --depth;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
  }
}

int32 BinSearch(const void* base, int32 count, int32 size, const void* key, CompareProc compare) {
  return SearchSorted(base, count, size,
                      [&](const uint8* element) { return compare(key, element); });
}

int32 BinSearchCtx(const void* base, int32 count, int32 size, const void* key,
                   CompareCtxProc compare, void* context) {
  return SearchSorted(base, count, size,
                      [&](const uint8* element) { return compare(key, element, context); });
}
