// 80-bit extended precision: loading and storing host numbers through it, and its portable form.
#pragma once

#include <limits>

#include "base/dktypes.h"

// The x87 80-bit format (64-bit mantissa with an explicit integer bit, 15-bit exponent with
// bias 16383, sign). Both targets are x86, where long double is this format held in the
// x87 unit, whatever unit ordinary float and double arithmetic uses.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

// An extended value occupies 10 bytes in host data and files (complex extended: 20).
constexpr int32 kExtendedBytes = 10;
// The portable form: 16 big-endian bytes, the top of an IEEE binary128 value.
constexpr int32 kPortableExtendedBytes = 16;
static_assert(sizeof(Extended) >= kExtendedBytes);

// A host number as loaded into extended precision. Complex types fill both parts; every
// other type leaves the imaginary part 0, which is what a real value converted to a
// complex type receives.
struct ExtendedValue {
  Extended re = 0;
  Extended im = 0;
};

// Reads and writes the 10 bytes of an extended value in host data (no alignment needed).
Extended ReadExtended(const void* src);
void WriteExtended(Extended value, void* dst);

// Loads the value of numeric type `typeCode` at `src`, exactly: every host integer, single
// and double has an exact extended value, whatever precision the calling thread's x87 unit
// was set to. A complex value loads both parts.
// A type code without a representation (low four bits 0 or 15) loads 0.
ExtendedValue LoadExtended(int32 typeCode, const void* src);

// Stores `value` as numeric type `typeCode` at `dst`; complex types store both parts,
// other types the real part. Integer types round to nearest (ties to even) and saturate
// (a NaN gives the type's largest value). Returns 1, or 0 when the value had to be
// clamped to an unsigned 8-bit or 16-bit range, when a finite value overflowed a single
// or double, when a negative zero is stored as unsigned 64-bit, or when the type has no
// representation (nothing is written then).
int32 StoreExtended(int32 typeCode, const ExtendedValue& value, void* dst);

// Converts between the 10-byte extended value and its 16-byte portable form: the sign and
// exponent word, the 63 fraction bits left-aligned in the next 8 bytes (the integer bit is
// implied by a non-zero exponent; a zero exponent copies the mantissa as it is), then six
// zero bytes, all big-endian.
void ExtendedToPortable(const void* extended, void* portable);
void PortableToExtended(const void* portable, void* extended);
