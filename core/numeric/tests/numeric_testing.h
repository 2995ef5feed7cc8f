// Test helpers: the bytes of host numbers of every type, for tables of conversions.
#pragma once

#include <array>
#include <cstring>

#include "base/dktypes.h"
#include "numeric/extended.h"

// The largest host number (a complex extended value, 20 bytes) and room to spot overruns.
using NumBytes = std::array<uint8, 24>;

template <typename T>
NumBytes BytesOf(T value) {
  static_assert(sizeof(T) <= 16);
  NumBytes bytes{};
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

inline NumBytes ExtendedBytes(Extended value) {
  NumBytes bytes{};
  WriteExtended(value, bytes.data());
  return bytes;
}

template <typename T>
NumBytes ComplexBytes(T re, T im) {
  NumBytes bytes{};
  std::memcpy(bytes.data(), &re, sizeof re);
  std::memcpy(bytes.data() + sizeof re, &im, sizeof im);
  return bytes;
}

inline NumBytes ComplexExtendedBytes(Extended re, Extended im) {
  NumBytes bytes{};
  WriteExtended(re, bytes.data());
  WriteExtended(im, bytes.data() + kExtendedBytes);
  return bytes;
}
