// Character classes, lower-casing of one character and hexadecimal digits.
#pragma once

#include "base/dktypes.h"

bool IsDigit(int32 c);
bool IsAlpha(int32 c);
// Codes 33 to 47, 58 to 64, 91 to 96 and 123 to 126.
bool IsPunct(int32 c);
// True when the character differs from its lower-case form.
bool IsUpper(int32 c);

// Lower-cases one code page 1252 character. A value that is not a byte (0 to 255) is
// returned unchanged, so pass characters as unsigned bytes.
int32 ToLowerChar(int32 c);

// The upper-case hexadecimal digit of the value's low four bits.
char HexDigit(int32 n);
