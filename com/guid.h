// GUID: the 16-byte interface and class identifier, its comparisons and its registry text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dk::com {

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16 && alignof(GUID) == 4);
using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

// The 16 bytes compared as they lie in memory.
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, 16) == 0; }
inline bool IsNullGuid(const GUID& guid) { return guid == GUID_NULL; }

// Where reading a registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" stopped.
enum class GuidTextError { kNone, kLength, kDigit, kSeparator };

namespace detail {

constexpr int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace detail

// Reads the text (length characters of any width) into *out; *out is written only on success.
// Digits of either case; fields most significant digit first.
template <typename C>
constexpr GuidTextError ParseGuidText(const C* text, std::size_t length, GUID* out) {
  if (length != 38) return GuidTextError::kLength;
  std::size_t pos = 0;
  GuidTextError error = GuidTextError::kNone;
  auto expect = [&](char c) {
    if (error == GuidTextError::kNone && static_cast<char32_t>(text[pos++]) != char32_t(c))
      error = GuidTextError::kSeparator;
  };
  auto digits = [&](int count) -> std::uint32_t {
    std::uint32_t value = 0;
    for (int i = 0; i < count && error == GuidTextError::kNone; ++i) {
      int digit = detail::HexValue(static_cast<char32_t>(text[pos++]));
      if (digit < 0) error = GuidTextError::kDigit;
      value = (value << 4) | static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    return value;
  };
  GUID guid{};
  expect('{');
  guid.Data1 = digits(8);
  expect('-');
  guid.Data2 = static_cast<std::uint16_t>(digits(4));
  expect('-');
  guid.Data3 = static_cast<std::uint16_t>(digits(4));
  expect('-');
  for (int i = 0; i < 2; ++i) guid.Data4[i] = static_cast<std::uint8_t>(digits(2));
  expect('-');
  for (int i = 2; i < 8; ++i) guid.Data4[i] = static_cast<std::uint8_t>(digits(2));
  expect('}');
  if (error == GuidTextError::kNone) *out = guid;
  return error;
}

// A GUID from a literal registry text; a malformed literal does not compile.
consteval GUID MakeGuid(const char (&text)[39]) {
  GUID guid{};
  if (ParseGuidText(text, 38, &guid) != GuidTextError::kNone) throw "malformed GUID literal";
  return guid;
}

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

}  // namespace dk::com
