// Integer digits in a base, and the saturating decimal reader.
#include "format/numtostr.h"

#include <cstring>

#include "diagnostics/debugstream.h"
#include "numeric/numtypes.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {

// Digits a value of the width can need in the base; 0 for bases without a table entry.
int32 DigitCapacity(int32 base, bool wide) {
  // Each capacity is at least the digit count of the largest unsigned value of the width. For
  // example, 32 bits need 11 octal digits and 10 decimal ones.
  switch (base) {
    case 2:
      return wide ? 64 : 32;
    case 8:
      return wide ? 24 : 12;
    case 10:
      return wide ? 20 : 12;
    case 16:
      return wide ? 16 : 8;
    default:
      return 0;
  }
}

// Holds "00" to "99" in order, so the two characters of a value v below 100 sit at 2v and 2v + 1.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of a 32-bit value, and a sign, straight into a buffer known to
// hold them and the terminator.
int32 WriteDecimal32(uint32 v, bool negative, char* buffer) {
  int32 count = 1;
  // The loop stops at a count of 10, the most any 32-bit value has. The limit wraps past 10^9 only
  // after the last comparison it takes part in. For example, 12345 gives a count of 5.
  for (uint32 limit = 10; count < 10 && v >= limit; limit *= 10) ++count;
  const int32 length = count + (negative ? 1 : 0);
  char* p = buffer + length;
  *p = '\0';
  // Peels two digits per division from the right. For 12345 the pairs are 45, then 23, and the 1
  // left over is written as a single digit.
  while (v >= 100) {
    const uint32 pair = (v % 100) * 2;
    v /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (v >= 10) {
    *--p = kPairs[v * 2 + 1];
    *--p = kPairs[v * 2];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  if (negative) buffer[0] = '-';
  return length;
}

int32 WriteDigits(uint64 magnitude, bool negative, bool wide, char* buffer, int32 size, int32 base,
                  uint8* success) {
  if (!buffer) return 0;
  // Fewer than two bytes leave no room for a digit and a terminator; a one-byte buffer still gets
  // an empty string.
  if (size < 2) {
    if (success)
      *success = 0;
    else
      DK_DEBUG(kDbgSevWarn) << "NumToStr requires at least 2 bytes in the input buffer.";
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  if (success) *success = 1;
  // Eleven characters and a terminator hold every 32-bit decimal value with its sign.
  if (base == 10 && (magnitude >> 32) == 0 && size >= 12)
    return WriteDecimal32(static_cast<uint32>(magnitude), negative, buffer);
  const int32 capacity = DigitCapacity(base, wide);
  // room counts the digits, the terminator and the sign, clipped to the caller's size. The largest
  // case, 64 + 1 + 1, fits the 80-byte scratch array.
  int32 room = capacity + 1 + (negative ? 1 : 0);
  if (room > size) room = size;
  // Digits go from the right, before the terminator at room - 1.
  char digits[80];
  int32 pos = room - 1;
  digits[pos] = '\0';
  bool complete = capacity > 0;
  if (complete) {
    // Bases 2, 8 and 16 are powers of two, so each digit is a mask and shift of the magnitude;
    // base 10 divides. For an unlisted base the capacity is 0, no loop runs and the result is
    // empty and marked incomplete.
    const int32 shift = base == 16 ? 4 : base == 8 ? 3 : 1;
    const uint32 mask = static_cast<uint32>(base - 1);
    do {
      // With no slot left, the high digits are dropped and the low ones kept. For example, 12345
      // with size 4 takes the slow path (size below 12), room becomes 4, and the result is "345"
      // with the shortfall reported.
      if (pos == 0) {
        complete = false;
        break;
      }
      int32 d;
      if (base != 10) {
        d = static_cast<int32>(magnitude & mask);
        magnitude >>= shift;
      } else {
        d = static_cast<int32>(magnitude % 10);
        magnitude /= 10;
      }
      digits[--pos] = "0123456789ABCDEF"[d];
    } while (magnitude != 0);
  }
  if (!complete) {
    if (success)
      *success = 0;
    else
      DK_DEBUG(kDbgSevWarn) << "Incomplete conversion in NumToStr: buffer provided was not large "
                               "enough to represent the number in base "
                            << base << ".";
  } else if (negative) {
    // The sign needs one slot more than the digits. Without it the digits stand unsigned and the
    // shortfall is reported.
    if (pos == 0) {
      if (success)
        *success = 0;
      else
        DK_DEBUG(kDbgSevWarn) << "Unable to include sign in NumToStr: buffer too small.";
    } else {
      digits[--pos] = '-';
    }
  }
  const int32 length = room - 1 - pos;
  // The copy includes the terminator at room - 1.
  std::memcpy(buffer, digits + pos, static_cast<size_t>(length) + 1);
  return length;
}

}  // namespace

int32 NumToStr(int32 value, char* buffer, int32 size, int32 base, uint8* success) {
  // Negating in 64 bits gives INT32_MIN the magnitude 2147483648 without overflow. Other bases get
  // the value's 32-bit pattern as unsigned.
  if (base == 10 && value < 0)
    return WriteDigits(0 - static_cast<uint64>(static_cast<int64>(value)), true, false, buffer, size,
                       base, success);
  return WriteDigits(static_cast<uint32>(value), false, false, buffer, size, base, success);
}

int32 NumToStrUnsigned(uint32 value, char* buffer, int32 size, int32 base, uint8* success) {
  return WriteDigits(value, false, false, buffer, size, base, success);
}

int32 NumToStr64(int64 value, char* buffer, int32 size, int32 base, uint8* success) {
  // For INT64_MIN the unsigned subtraction wraps to 2^63, which is exactly its magnitude.
  if (base == 10 && value < 0)
    return WriteDigits(0 - static_cast<uint64>(value), true, true, buffer, size, base, success);
  return WriteDigits(static_cast<uint64>(value), false, true, buffer, size, base, success);
}

int32 NumToStr64Unsigned(uint64 value, char* buffer, int32 size, int32 base, uint8* success) {
  return WriteDigits(value, false, true, buffer, size, base, success);
}

int32 NumToStrByType(const void* value, char* buffer, int32 size, int32 base, bool isSigned,
                     int32 typeCode, uint8* success) {
  // The type code picks the width, while isSigned alone picks the signedness. A null value reads
  // as 0.
  const int32 rep = NumRepresentation(typeCode);
  if (rep == kNumInt64 || rep == kNumUInt64) {
    uint64 v = 0;
    if (value) std::memcpy(&v, value, sizeof v);
    return isSigned ? NumToStr64(static_cast<int64>(v), buffer, size, base, success)
                    : NumToStr64Unsigned(v, buffer, size, base, success);
  }
  uint32 v = 0;
  if (value) std::memcpy(&v, value, sizeof v);
  return isSigned ? NumToStr(static_cast<int32>(v), buffer, size, base, success)
                  : NumToStrUnsigned(v, buffer, size, base, success);
}

int32 DecimalToStr(int32 value, char* buffer, int32 size) {
  return NumToStr(value, buffer, size, 10, nullptr);
}

int32 DecimalTextToInteger(const char** text, int32 length, int32 typeCode) {
  if (!text || !*text || length <= 0) return 0;
  const char* p = *text;
  const char* end = p + length;
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const bool isUnsigned = IsUnsignedIntType(typeCode);
  // Signed types allow one more unit when negative, so "-2147483648" is read exactly.
  const uint32 limit = isUnsigned ? 4294967295u : (negative ? 2147483648u : 2147483647u);
  uint32 magnitude = 0;
  bool overflow = false;
  const char* digitsStart = p;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    // Digits after an overflow are still consumed, so *text moves past the whole number.
    if (overflow) continue;
    const uint32 d = static_cast<uint32>(*p - '0');
    // This is the overflow-free form of magnitude * 10 + d > limit. With limit 2147483647 and
    // magnitude 214748364, a next digit of 8 gives (2147483639) / 10 = 214748363, so it overflows;
    // a 7 does not, and the result is 2147483647.
    if (magnitude > (limit - d) / 10) {
      overflow = true;
      magnitude = limit;
    } else {
      magnitude = magnitude * 10 + d;
    }
  }
  if (p == digitsStart) return 0;
  *text = p;
  int64 value;
  // Signed overflow gives INT32_MIN or INT32_MAX. An unsigned type with '-' is negated unless it
  // overflowed, in which case it stays 4294967295.
  if (overflow && !isUnsigned)
    value = negative ? -int64{2147483648} : int64{2147483647};
  else if (negative && !overflow)
    value = -static_cast<int64>(magnitude);
  else
    value = magnitude;
  // The default range covers both 32-bit types; only the 8- and 16-bit representations get
  // narrower clamps. For example, "300" for an 8-bit unsigned type gives 255.
  int64 lo = INT32_MIN, hi = UINT32_MAX;
  switch (NumRepresentation(typeCode)) {
    case kNumInt8:
      lo = -128, hi = 127;
      break;
    case kNumInt16:
      lo = -32768, hi = 32767;
      break;
    case kNumUInt8:
      lo = 0, hi = 255;
      break;
    case kNumUInt16:
      lo = 0, hi = 65535;
      break;
    default:
      break;
  }
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  // Keeps the low 32 bits, so an unsigned value above INT32_MAX comes back as its bit pattern in
  // int32.
  return static_cast<int32>(static_cast<uint32>(value));
}
