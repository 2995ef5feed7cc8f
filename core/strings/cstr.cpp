// Functions on NUL-terminated C strings; letter case is compared through ToLowerChar.
#include "strings/cstr.h"

#include <cstring>

#include "strings/chars.h"

namespace {

// Casting to uint8 first keeps bytes above 0x7F from becoming negative, which ToLowerChar would
// return unlowered.
int32 LoweredByte(ConstCStr s, int32 i) { return ToLowerChar(static_cast<uint8>(s[i])); }

}  // namespace

extern "C" int32 StrLen(ConstCStr s) { return s ? static_cast<int32>(std::strlen(s)) : 0; }

int32 StrCat(CStr dst, ConstCStr src) {
  int32 dstLen = StrLen(dst);
  int32 srcLen = StrLen(src);
  if (srcLen > 0) std::memmove(dst + dstLen, src, static_cast<size_t>(srcLen));
  // The terminator is written even when src is null or empty.
  dst[dstLen + srcLen] = '\0';
  return dstLen + srcLen;
}

CStr StrCpy(CStr dst, ConstCStr src) {
  int32 srcLen = StrLen(src);
  if (srcLen > 0) std::memmove(dst, src, static_cast<size_t>(srcLen));
  dst[srcLen] = '\0';
  return dst;
}

int32 StrCaseCmp(ConstCStr a, ConstCStr b) {
  if (!a) a = "";
  if (!b) b = "";
  for (int32 i = 0;; ++i) {
    int32 diff = LoweredByte(a, i) - LoweredByte(b, i);
    // The loop stops at a's terminator. If b ends first, the pair differs because the terminator
    // lowers to 0, e.g. "ab" against "a" gives 'b' - 0 = 98.
    if (diff != 0 || a[i] == '\0') return diff;
  }
}

int32 StrNCaseCmp(ConstCStr a, ConstCStr b, int32 n) {
  if (!a) a = "";
  if (!b) b = "";
  for (int32 i = 0; i < n; ++i) {
    // a's end is checked first, so when both end together this returns 0. b ending first gives 1,
    // not the byte difference.
    if (a[i] == '\0') return -static_cast<int32>(static_cast<uint8>(b[i]));
    if (b[i] == '\0') return 1;
    int32 diff = LoweredByte(a, i) - LoweredByte(b, i);
    if (diff != 0) return diff;
  }
  return 0;
}

// Turns the comparison into 1 for a match within n characters, else 0.
int32 StrNCaseEqual(ConstCStr a, ConstCStr b, int32 n) { return StrNCaseCmp(a, b, n) == 0; }
