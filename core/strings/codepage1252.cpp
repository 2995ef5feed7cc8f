// Code page 1252 tables: lower-casing of one byte and the conversions between UTF-16 and bytes.
#include "strings/codepage1252.h"

#include <array>

namespace dk {
namespace {

constexpr std::array<uint8, 256> MakeLowerTable() {
  std::array<uint8, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<uint8>(c + 0x20);
  // À to Þ, except the multiplication sign ×.
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) table[c] = static_cast<uint8>(c + 0x20);
  }
  table[0x8A] = 0x9A;  // Š
  table[0x8C] = 0x9C;  // Œ
  table[0x8E] = 0x9E;  // Ž
  table[0x9F] = 0xFF;  // Ÿ
  return table;
}

constexpr std::array<uint8, 256> kLower = MakeLowerTable();

// The characters of bytes 0x80 to 0x9F. The five bytes the code page leaves undefined
// map to the control characters of the same value, as the system's conversion does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char ToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

uint8 LowerCp1252(uint8 c) { return kLower[c]; }

char16_t Cp1252ToWide(uint8 byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

int32 WideToCp1252(const char16_t* text, int32 count, char* out) {
  if (!text || count <= 0) return 0;
  int32 written = 0;
  for (int32 i = 0; i < count; ++i) {
    char16_t c = text[i];
    char byte;
    if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
      byte = '?';
      ++i;
    } else {
      byte = ToCp1252(c);
    }
    if (out) out[written] = byte;
    ++written;
  }
  return written;
}

}  // namespace dk
