// Integer digits in a base (NumToStr and its companions) and the saturating decimal reader.
#pragma once

#include "base/dktypes.h"

// Writes the digits of `value` in `base` (upper-case hexadecimal digits) and a terminating
// NUL into `buffer` of `size` bytes; returns the number of characters. A '-' is written only
// in base 10 by the signed forms; other bases show the bit pattern. When the digits or the
// sign do not fit, the low digits that fit remain and either `*success` is set to 0 or, with
// no success byte, the shortfall is reported (severity 2). Bases other than 2, 8, 10 and 16
// have room for no digits.
int32 NumToStr(int32 value, char* buffer, int32 size, int32 base, uint8* success = nullptr);
int32 NumToStrUnsigned(uint32 value, char* buffer, int32 size, int32 base, uint8* success = nullptr);
int32 NumToStr64(int64 value, char* buffer, int32 size, int32 base, uint8* success = nullptr);
int32 NumToStr64Unsigned(uint64 value, char* buffer, int32 size, int32 base,
                         uint8* success = nullptr);
// The companion for a type: `value` points to a 64-bit value for type codes 4 and 8, to a
// 32-bit one otherwise.
int32 NumToStrByType(const void* value, char* buffer, int32 size, int32 base, bool isSigned,
                     int32 typeCode, uint8* success = nullptr);
int32 DecimalToStr(int32 value, char* buffer, int32 size);

// Reads a decimal integer: blanks, one optional sign, digits. The value saturates to the
// 32-bit range of the type's signedness and is then clamped to types 1, 2, 5 and 6.
// Without digits the result is 0 and *text stays; otherwise *text moves past the last digit.
int32 DecimalTextToInteger(const char** text, int32 length, int32 typeCode);
