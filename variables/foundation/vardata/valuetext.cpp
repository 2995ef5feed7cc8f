// The text forms of values: the general number form and fixed-width hexadecimal.
#include "vardata/valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "osdep/platform.h"

namespace kv::hbq {

// "%G" prints an exponent with at least two digits, so 1e6 comes out as "1E+06". The loop moves
// first past the zeros, and memmove slides the rest over them, terminator included, giving "1E+6".
// The loop stops at the last character, so "1E+00" keeps "1E+0".
int FormatNumber(double value, char* buffer, size_t size) {
  if (size == 0) return 0;
  char text[64];
  int length = std::snprintf(text, sizeof text, "%G", value);
  // Leading zeros of the exponent go; one digit always stays.
  if (char* exponent = std::strchr(text, 'E'); exponent && (exponent[1] == '+' || exponent[1] == '-')) {
    char* digits = exponent + 2;
    char* first = digits;
    while (first[0] == '0' && first[1] != '\0') ++first;
    std::memmove(digits, first, std::strlen(first) + 1);
    length = static_cast<int>(std::strlen(text));
  }
  // A negative length means snprintf failed; a length equal to size leaves no room for the
  // terminator. With size 4 and "1.5E-7" the buffer gets "***" and the answer is -3.
  if (length < 0 || static_cast<size_t>(length) >= size) {
    size_t stars = std::min<size_t>(size - 1, 15);
    std::memset(buffer, '*', stars);
    buffer[stars] = '\0';
    return -static_cast<int>(stars);
  }
  std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
  return length;
}

uint32_t ClampToPropertyValue(double value) {
  if (std::isnan(value)) return 0;
  value = std::max(0.0, std::min(value, 4294967295.0));
  return static_cast<uint32_t>(std::floor(value));
}

namespace {

template <typename T>
WString PaddedHex(T value, size_t digits) {
  WString hex = osdep::IntegerToString(value, 16);
  WString text(u"0x");
  // Zeros are added only while hex is shorter than digits, so 0xAB with 8 digits gets six of them.
  for (size_t i = hex.length(); i < digits; ++i) text += u'0';
  text += hex;
  return text;
}

}  // namespace

WString HexTextWide(uint32_t value) { return PaddedHex(value, 8); }
WString HexTextWide(uint64_t value) { return PaddedHex(value, 16); }

}  // namespace kv::hbq
