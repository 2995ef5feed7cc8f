// The decimal record: an extended value rounded to at most 18 decimal digits for text output.
#pragma once

#include <cstddef>

#include "base/dktypes.h"
#include "numeric/extended.h"

struct DecimalRecord {
  // 18 packed BCD digits, least significant pair first; the low nibble of each byte holds
  // the lower digit position.
  uint8 digits[9];
  // 0x80 for a negative value, 0 otherwise.
  uint8 sign;
  // The decimal exponent of the last digit: the value is the digits times ten to this.
  int16 exponent;
  // The number of digits less one: the first digit is at this position.
  int16 lastDigitIndex;
};
static_assert(sizeof(DecimalRecord) == 14);
static_assert(offsetof(DecimalRecord, sign) == 9 && offsetof(DecimalRecord, exponent) == 10 &&
              offsetof(DecimalRecord, lastDigitIndex) == 12);

constexpr int16 kDecimalExponentInfinity = 0x7FFF;
constexpr int16 kDecimalExponentNaN = 0x7FFE;
// The record holds at most this many digits.
constexpr int32 kDecimalRecordDigits = 18;

// Rounds `x` into `record`. A positive `digitRequest` asks for that many significant
// digits (at most 18); zero or below asks for -digitRequest digits after the decimal point
// (at most 18 significant digits in all). Rounding is exact, to nearest with ties to even,
// and does not depend on the floating-point unit's modes. The sign is the value's sign bit.
void ExtendedToDecimalRecord(int32 digitRequest, Extended x, DecimalRecord* record);

// The digit at `position` (0 is the last digit) of a record.
inline int32 DecimalRecordDigit(const DecimalRecord& r, int32 position) {
  const uint8 pair = r.digits[position / 2];
  return (position % 2 == 0) ? (pair & 0x0F) : (pair >> 4);
}
