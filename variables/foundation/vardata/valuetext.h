// The text forms of values: the general number form and fixed-width hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq {

// The value as "%G" prints it, its exponent stripped of leading zeros ("1E+6", "1.5E-7").
// Answers the characters written; a text that does not fit size (terminator included) is
// replaced by min(size - 1, 15) asterisks and the count is negated.
int FormatNumber(double value, char* buffer, size_t size);

// The value clamped to 0 .. 4294967295 and floored; a NaN gives 0.
uint32_t ClampToPropertyValue(double value);

// "0x" and exactly 8 or 16 upper-case hexadecimal digits.
WString HexTextWide(uint32_t value);
WString HexTextWide(uint64_t value);

}  // namespace kv::hbq
