// Pascal strings made from byte strings for the path and file tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/dktypes.h"

// The length byte and the characters (at most 255).
inline std::vector<uint8> PStrOf(const std::string& s) {
  const size_t n = s.size() < 255 ? s.size() : 255;
  std::vector<uint8> p(1 + n);
  p[0] = static_cast<uint8>(n);
  std::memcpy(p.data() + 1, s.data(), n);
  return p;
}
