// Functions on Pascal strings (PStr: a length byte and at most 255 characters).
#pragma once

#include "base/dktypes.h"

constexpr int32 kPStrMaxLength = 255;

// Bytes including the length byte; 0 for no string.
int32 PStrSize(ConstPStr p);
// Appends as many characters of src as fit in 255; returns the new length.
int32 PStrCat(PStr dst, ConstPStr src);
// Copies the length byte and the characters; returns dst. No src gives the empty string.
PStr PStrCopy(PStr dst, ConstPStr src);

// 0 for the same pointer; else the difference of the first lower-cased pair that differs,
// or, when one string ends, a's length minus b's. No string compares as the empty string.
int32 PStrCaseCmp(ConstPStr a, ConstPStr b);
// 1 when the lengths are equal and PStrCaseCmp gives 0, else 0.
int32 PStrCaseEqual(ConstPStr a, ConstPStr b);

// Copies the characters and a terminator into out (room for 256 bytes); returns the length.
int32 PStrToCStr(ConstPStr p, CStr out);
// Copies at most the first 255 characters of c into out; returns the length.
int32 CToPStr(ConstCStr c, PStr out);
// Writes the count (0 for no string) and the characters into a host-string block.
int32 PStrToLStrBlock(ConstPStr p, LStrPtr block);

// The index-th string (from 0) of a list in a handle {int32 count; PStr...}; the index is
// clamped into 0 to count - 1. An empty list has no string: the result is null. A missing
// handle is a fatal error.
PStr PStrListItem(UHandle list, int32 index);
