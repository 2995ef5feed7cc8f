// Functions on NUL-terminated C strings; letter case is compared through ToLowerChar.
#pragma once

#include "base/dktypes.h"

extern "C" {
// Bytes before the terminator; 0 for no string. A host function bound by name.
int32 StrLen(ConstCStr s);
}

// Unbounded: dst must have room for both strings. Returns the new length of dst.
int32 StrCat(CStr dst, ConstCStr src);
// Unbounded: dst must have room for src and its terminator. Returns dst.
CStr StrCpy(CStr dst, ConstCStr src);

// 0 when equal ignoring case; else the difference of the first lowered pair that differs,
// the terminator counting as a character. No string compares as the empty string.
int32 StrCaseCmp(ConstCStr a, ConstCStr b);
// Compares at most n characters ignoring case: a differing lowered pair gives its
// difference; when a ends first, minus b's character there (0 when b ends too); when b
// ends first, 1. n below 1 gives 0.
int32 StrNCaseCmp(ConstCStr a, ConstCStr b, int32 n);
// 1 when StrNCaseCmp gives 0, else 0.
int32 StrNCaseEqual(ConstCStr a, ConstCStr b, int32 n);
