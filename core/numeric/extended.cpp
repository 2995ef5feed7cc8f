// Loading and storing host numbers through extended precision, and the portable form.
#include "numeric/extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "numeric/numtypes.h"
#include "numeric/unaligned.h"

namespace {

constexpr uint16 kExponentMask = 0x7FFF;
constexpr uint16 kSignBit = 0x8000;
constexpr uint64 kIntegerBit = uint64{1} << 63;

// The fields of an extended value, read from its little-endian bytes.
struct ExtendedFields {
  uint64 mantissa;
  uint16 signAndExponent;
};

ExtendedFields FieldsOf(Extended x) {
  uint8 bytes[kExtendedBytes];
  WriteExtended(x, bytes);
  ExtendedFields f{0, 0};
  for (int i = 7; i >= 0; --i) f.mantissa = (f.mantissa << 8) | bytes[i];
  f.signAndExponent = static_cast<uint16>(bytes[8] | (bytes[9] << 8));
  return f;
}

void PutFields(const ExtendedFields& f, void* extended) {
  auto* out = static_cast<uint8*>(extended);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8>(f.mantissa >> (8 * i));
  out[8] = static_cast<uint8>(f.signAndExponent);
  out[9] = static_cast<uint8>(f.signAndExponent >> 8);
}

// An integer's extended value, built from its bits. Converting through the x87 unit would
// round to the calling thread's precision control: a thread made with CreateThread has
// 53 bits, too few for a 64-bit integer.
template <typename Int>
Extended IntegerToExtended(Int value) {
  const bool negative = value < 0;
  const uint64 magnitude = negative ? uint64{0} - static_cast<uint64>(value) : static_cast<uint64>(value);
  ExtendedFields f{0, static_cast<uint16>(negative ? kSignBit : 0)};
  if (magnitude != 0) {
    const int lead = std::countl_zero(magnitude);
    f.mantissa = magnitude << lead;
    f.signAndExponent = static_cast<uint16>(f.signAndExponent | (16383 + 63 - lead));
  }
  uint8 bytes[kExtendedBytes];
  PutFields(f, bytes);
  return ReadExtended(bytes);
}

// |x| rounded to the nearest integer with ties to even, worked out on the bits so that it
// holds whatever rounding mode and precision the floating-point unit was left in.
struct RoundedMagnitude {
  bool nan = false;
  bool negative = false;
  bool tooLarge = false;  // at least 2^64, or infinite
  uint64 magnitude = 0;
};

RoundedMagnitude RoundMagnitude(Extended x) {
  const ExtendedFields f = FieldsOf(x);
  RoundedMagnitude r;
  r.negative = (f.signAndExponent & kSignBit) != 0;
  const int exponent = f.signAndExponent & kExponentMask;
  if (exponent == kExponentMask) {
    // An all-ones exponent is an infinity when no fraction bit is set, else a NaN.
    if ((f.mantissa & ~kIntegerBit) == 0)
      r.tooLarge = true;
    else
      r.nan = true;
    return r;
  }
  if (exponent == 0 || f.mantissa == 0) return r;  // zero or below 2^-16382
  // The value is mantissa * 2^shift.
  const int shift = exponent - 16383 - 63;
  if (shift >= 0) {
    if (shift >= 64 || (f.mantissa >> (63 - shift) >> 1) != 0)
      r.tooLarge = true;
    else
      r.magnitude = f.mantissa << shift;
    return r;
  }
  const int dropped = -shift;
  if (dropped > 64) return r;  // below 0.5
  const uint64 whole = dropped == 64 ? 0 : f.mantissa >> dropped;
  const uint64 rest = dropped == 64 ? f.mantissa : f.mantissa & ((uint64{1} << dropped) - 1);
  const uint64 half = uint64{1} << (dropped - 1);
  r.magnitude = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
  return r;
}

template <typename Int>
Int SaturateToInt(const RoundedMagnitude& r) {
  constexpr Int kMax = std::numeric_limits<Int>::max();
  constexpr Int kMin = std::numeric_limits<Int>::min();
  if (r.nan) return kMax;
  if (r.negative) {
    if constexpr (std::is_unsigned_v<Int>) {
      return 0;
    } else {
      const uint64 minMagnitude = static_cast<uint64>(kMax) + 1;
      if (r.tooLarge || r.magnitude >= minMagnitude) return kMin;
      return static_cast<Int>(-static_cast<int64>(r.magnitude));
    }
  }
  if (r.tooLarge || r.magnitude > static_cast<uint64>(kMax)) return kMax;
  return static_cast<Int>(r.magnitude);
}

using dk::numeric::ReadAs;
using dk::numeric::WriteAs;

template <typename Int>
void StoreInt(Extended x, void* dst) {
  WriteAs(SaturateToInt<Int>(RoundMagnitude(x)), dst);
}

// Unsigned 8-bit and 16-bit values go through the signed 32-bit store and are then
// clamped to their range; a clamped value gives 0.
template <typename Int>
int32 StoreClampedViaInt32(Extended x, void* dst) {
  const int32 v = SaturateToInt<int32>(RoundMagnitude(x));
  constexpr int32 kMax = std::numeric_limits<Int>::max();
  const int32 clamped = v < 0 ? 0 : (v > kMax ? kMax : v);
  WriteAs(static_cast<Int>(clamped), dst);
  return clamped == v ? 1 : 0;
}

// Rounds to the real type by the unit's rounding mode; a finite value that overflows
// gives 0, as the overflow exception would.
template <typename Real>
int32 StoreReal(Extended x, void* dst) {
  const Real v = static_cast<Real>(x);
  WriteAs(v, dst);
  return (std::isinf(v) && std::isfinite(x)) ? 0 : 1;
}

int32 StoreComponent(int32 representation, Extended x, void* dst) {
  switch (representation) {
    case kNumInt8:
      StoreInt<int8>(x, dst);
      return 1;
    case kNumInt16:
      StoreInt<int16>(x, dst);
      return 1;
    case kNumInt32:
      StoreInt<int32>(x, dst);
      return 1;
    case kNumInt64:
      StoreInt<int64>(x, dst);
      return 1;
    case kNumUInt8:
      return StoreClampedViaInt32<uint8>(x, dst);
    case kNumUInt16:
      return StoreClampedViaInt32<uint16>(x, dst);
    case kNumUInt32:
      StoreInt<uint32>(x, dst);
      return 1;
    case kNumUInt64:
      StoreInt<uint64>(x, dst);
      return (x == 0 && std::signbit(x)) ? 0 : 1;
    case kNumFloat32:
      return StoreReal<float>(x, dst);
    case kNumFloat64:
      return StoreReal<double>(x, dst);
    case kNumFloatExt:
      WriteExtended(x, dst);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

Extended ReadExtended(const void* src) {
  Extended x = 0;  // clears the padding beyond the 10 value bytes
  std::memcpy(&x, src, kExtendedBytes);
  return x;
}

void WriteExtended(Extended value, void* dst) { std::memcpy(dst, &value, kExtendedBytes); }

ExtendedValue LoadExtended(int32 typeCode, const void* src) {
  const auto* bytes = static_cast<const uint8*>(src);
  switch (NumRepresentation(typeCode)) {
    case kNumInt8:
      return {IntegerToExtended(ReadAs<int8>(src))};
    case kNumInt16:
      return {IntegerToExtended(ReadAs<int16>(src))};
    case kNumInt32:
      return {IntegerToExtended(ReadAs<int32>(src))};
    case kNumInt64:
      return {IntegerToExtended(ReadAs<int64>(src))};
    case kNumUInt8:
      return {IntegerToExtended(ReadAs<uint8>(src))};
    case kNumUInt16:
      return {IntegerToExtended(ReadAs<uint16>(src))};
    case kNumUInt32:
      return {IntegerToExtended(ReadAs<uint32>(src))};
    case kNumUInt64:
      return {IntegerToExtended(ReadAs<uint64>(src))};
    case kNumFloat32:
      return {ReadAs<float>(src)};
    case kNumFloat64:
      return {ReadAs<double>(src)};
    case kNumFloatExt:
      return {ReadExtended(src)};
    case kNumComplex64:
      return {ReadAs<float>(bytes), ReadAs<float>(bytes + 4)};
    case kNumComplex128:
      return {ReadAs<double>(bytes), ReadAs<double>(bytes + 8)};
    case kNumComplexExt:
      return {ReadExtended(bytes), ReadExtended(bytes + kExtendedBytes)};
    default:
      return {};
  }
}

int32 StoreExtended(int32 typeCode, const ExtendedValue& value, void* dst) {
  auto* bytes = static_cast<uint8*>(dst);
  switch (NumRepresentation(typeCode)) {
    case kNumComplex64:
      return StoreReal<float>(value.re, bytes) & StoreReal<float>(value.im, bytes + 4);
    case kNumComplex128:
      return StoreReal<double>(value.re, bytes) & StoreReal<double>(value.im, bytes + 8);
    case kNumComplexExt:
      WriteExtended(value.re, bytes);
      WriteExtended(value.im, bytes + kExtendedBytes);
      return 1;
    default:
      return StoreComponent(NumRepresentation(typeCode), value.re, dst);
  }
}

void ExtendedToPortable(const void* extended, void* portable) {
  const ExtendedFields f = FieldsOf(ReadExtended(extended));
  const uint64 fraction = (f.signAndExponent & kExponentMask) != 0 ? f.mantissa << 1 : f.mantissa;
  auto* out = static_cast<uint8*>(portable);
  out[0] = static_cast<uint8>(f.signAndExponent >> 8);
  out[1] = static_cast<uint8>(f.signAndExponent);
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8>(fraction >> (56 - 8 * i));
  std::memset(out + 10, 0, kPortableExtendedBytes - 10);
}

void PortableToExtended(const void* portable, void* extended) {
  const auto* in = static_cast<const uint8*>(portable);
  const auto signAndExponent = static_cast<uint16>((in[0] << 8) | in[1]);
  uint64 mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | in[2 + i];
  if ((signAndExponent & kExponentMask) != 0) mantissa = (mantissa >> 1) | kIntegerBit;
  PutFields({mantissa, signAndExponent}, extended);
}
