// Character classes, lower-casing of one character and hexadecimal digits.
#include "strings/chars.h"

#include "strings/codepage1252.h"

bool IsDigit(int32 c) { return c >= '0' && c <= '9'; }

bool IsAlpha(int32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsPunct(int32 c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

// Goes through the code page 1252 table, so accented capitals such as 0xC0 count as upper, while
// IsAlpha accepts only ASCII letters.
bool IsUpper(int32 c) { return ToLowerChar(c) != c; }

int32 ToLowerChar(int32 c) {
  if (c < 0 || c > 0xFF) return c;
  return dk::LowerCp1252(static_cast<uint8>(c));
}

// Only the low four bits are used, e.g. 0x1A gives 'A'.
char HexDigit(int32 n) { return "0123456789ABCDEF"[n & 0xF]; }
