// Numbers read from cell texts the way the GUI toolkit reads them (C locale): surrounding white
// space allowed, an optional sign, letters in either case, no group separators; a text that
// does not read answers false and 0.
#pragma once

#include <cstdint>
#include <string>

namespace dk::gridedit {

// An integer in base 10 or 16; in base 16 a "0x" prefix is allowed. Out-of-range values fail.
bool ReadInteger(const std::u16string& text, int base, int64_t& value);
// A decimal floating-point number, also "nan", "inf", "+inf" and "-inf" in any case. A value
// too large for a double fails.
bool ReadDouble(const std::u16string& text, double& value);

// A number in decimal, and in lower-case hexadecimal digits (negatives with a leading '-').
std::u16string DecimalText(int64_t value);
std::u16string HexDigits(int64_t value);
// HexDigits appended to out.
void AppendHexDigits(int64_t value, std::u16string& out);

// Whether a text is "true" in any letter case: how a Boolean cell or property text reads.
bool IsTrueText(const std::u16string& text);

}  // namespace dk::gridedit
