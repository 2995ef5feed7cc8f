// NumToText: every host number as text, driven by a k-code.
#pragma once

#include "base/dktypes.h"
#include "numeric/decimalrecord.h"

// Writes the number of type `typeCode` at `value` in the format of `formatCode` into
// `buffer` of `size` bytes, with `separator` as decimal separator, and returns the number of
// characters written; a terminating NUL follows when the size allows. `sharedExponent`
// (may be null) serves the SI and engineering notations: its value on entry is added to the
// number's exponent, and on return it holds the exponent chosen and left out of the text;
// 100 on entry forbids sharing. A result that reaches the size is reported (severity 4).
int32 NumToText(const void* value, int32 typeCode, int16 formatCode, char* buffer, int32 size,
                uint8 separator, int32* sharedExponent = nullptr);

// Writes a decimal record in fixed-point (code 0 and below: -code fraction digits) or
// exponent notation (a positive code of significant digits); returns the characters written.
int32 WriteDecimalRecord(const DecimalRecord& record, int32 code, char* buffer, int32 size,
                         uint8 separator);
