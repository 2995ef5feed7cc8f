// A private copy of source bytes that lie inside the text about to be resized.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/dktypes.h"

namespace dk {

// Whether [a, a + aLen) and [b, b + bLen) share a byte. Compared as addresses, since the
// two ranges may belong to unrelated objects.
inline bool Overlaps(const void* a, int32 aLen, const void* b, int32 bLen) {
  if (!a || !b || aLen <= 0 || bLen <= 0) return false;
  auto aFirst = reinterpret_cast<std::uintptr_t>(a);
  auto bFirst = reinterpret_cast<std::uintptr_t>(b);
  return aFirst < bFirst + static_cast<std::uintptr_t>(bLen) &&
         bFirst < aFirst + static_cast<std::uintptr_t>(aLen);
}

// Resizing a handle moves its data and shifting a buffer overwrites it, so a source that
// lies inside the destination is copied aside first.
class DetachedText {
 public:
  // False when there is no memory for the copy.
  bool Assign(const char* bytes, int32 n) {
    copy_.reset(new (std::nothrow) char[n > 0 ? n : 1]);
    if (!copy_) return false;
    if (n > 0) std::memcpy(copy_.get(), bytes, static_cast<size_t>(n));
    return true;
  }
  const char* Data() const { return copy_.get(); }

 private:
  std::unique_ptr<char[]> copy_;
};

}  // namespace dk
