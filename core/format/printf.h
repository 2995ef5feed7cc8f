// The core's printf engine: FormatToBuffer and the Pascal-string sink FormatPStr.
#pragma once

#include <cstdarg>

#include "base/dktypes.h"

// Formats `format` (formatLength bytes, not necessarily terminated) with `args` into `out`
// of `size` bytes and returns the characters written; no terminator is written. A null
// `out` only counts: the result is then the length of the whole text. Writing stops at the
// first character that does not fit. A malformed format is a fatal report (severity 4).
int32 FormatToBuffer(char* out, int32 size, const char* format, int32 formatLength, va_list args);
// The same with the arguments given directly and a NUL-terminated format.
int32 FormatToBufferF(char* out, int32 size, const char* format, ...);

// Formats into the characters of a 256-byte Pascal string (at most 255) and stores the
// length in its length byte, which is returned.
int32 FormatPStr(PStr buffer, const char* format, ...);
void ClearPStr(PStr buffer);

// The separator that each call of the engine starts with: '.' unless the support manager
// chose the locale's.
uint8 DefaultDecimalSeparator();
void SetDefaultDecimalSeparator(uint8 separator);
