// Code page 1252 tables: lower-casing of one byte and the conversions between UTF-16 and bytes.
#pragma once

#include "base/dktypes.h"

namespace dk {

// The lower-case form of one code page 1252 byte (A-Z, the accented capitals, Š Œ Ž Ÿ).
// Both targets use this table rather than the system locale, so they agree on every byte.
uint8 LowerCp1252(uint8 c);

// Converts count UTF-16 units to code page 1252; a character outside the code page
// (a surrogate pair counts as one) becomes '?'. With out null only measures.
// Returns the number of bytes, never more than count.
int32 WideToCp1252(const char16_t* text, int32 count, char* out);

// The UTF-16 character of one code page 1252 byte.
char16_t Cp1252ToWide(uint8 byte);

}  // namespace dk
