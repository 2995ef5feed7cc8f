// NumToText: integers in a base, real numbers in fixed, exponent, engineering and SI notation,
// complex numbers as two parts or in polar form.
#include "format/numtotext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "diagnostics/debugstream.h"
#include "format/kcode.h"
#include "format/numtostr.h"
#include "numeric/extended.h"
#include "numeric/floatsupport.h"
#include "numeric/numtypes.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {

// The shared-exponent value that turns sharing off: SI notation gives up on it and ComplexParts
// writes each part alone.
constexpr int32 kNoSharing = 100;
constexpr int32 kWorkSize = 1024;

// Set when a sink drops a character for want of room; each NumToText call keeps its own.
thread_local bool tTextCut = false;

// Appends characters to a buffer, keeping room for the terminator; counts what it writes.
class TextSink {
 public:
  TextSink(char* buffer, int32 size) : buffer_(buffer), size_(size) {}
  void Put(char c) {
    // One byte is always kept for the terminator Finish writes. A size of 0 or a null buffer takes
    // nothing and marks a cut.
    if (buffer_ && length_ < size_ - 1)
      buffer_[length_++] = c;
    else
      tTextCut = true;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  // Twelve bytes hold the ten digits of any uint32 and the terminator.
  void PutDecimal(uint32 n) {
    char digits[12];
    NumToStrUnsigned(n, digits, sizeof digits, 10);
    Put(digits);
  }
  int32 Finish() {
    if (buffer_ && size_ > 0) buffer_[length_] = '\0';
    // Returns the characters kept, not those offered.
    return length_;
  }

 private:
  char* buffer_;
  int32 size_;
  int32 length_ = 0;
};

// The digit of the record at decimal place j (ten to the power j); 0 outside its digits.
int32 DigitAtPlace(const DecimalRecord& r, int32 j) {
  // Position 0 is the lowest place, 10^exponent. With exponent -2 and lastDigitIndex 2, places 0,
  // -1 and -2 map to positions 2, 1 and 0, while place 1 or -3 reads as 0.
  const int32 position = j - r.exponent;
  return (position >= 0 && position <= r.lastDigitIndex) ? DecimalRecordDigit(r, position) : 0;
}

// On a digit above 9, traces the sign, exponent, last index and nine digit bytes in hex, then
// reports branch as fatal. The caller then writes nothing and returns 0.
bool RecordDigitsValid(const DecimalRecord& r, const char* branch) {
  bool valid = true;
  for (int32 p = 0; p <= r.lastDigitIndex && p < kDecimalRecordDigits; ++p)
    valid &= DecimalRecordDigit(r, p) <= 9;
  if (valid) return true;
  {
    DebugStream report(__FILE__, __LINE__, DK_UNIT, kDbgSevTrace);
    report << "sign " << r.sign << ", exp " << r.exponent << ", mdigits " << r.lastDigitIndex
           << ", m";
    for (int i = 8; i >= 0; --i) {
      const char hex[3] = {"0123456789ABCDEF"[r.digits[i] >> 4], "0123456789ABCDEF"[r.digits[i] & 15],
                           0};
      report << hex;
    }
  }
  DK_DEBUG(kDbgSevFatal) << branch;
  return false;
}

int32 ComponentType(int32 typeCode) {
  switch (NumRepresentation(typeCode)) {
    case kNumComplex64:
      return kNumFloat32;
    case kNumComplex128:
      return kNumFloat64;
    default:
      return kNumFloatExt;
  }
}

// The imaginary part starts right after the real part, half the full size in.
int32 ComponentSize(int32 typeCode) { return NumSize(typeCode) / 2; }

// The exact digits of a 64-bit integer in fixed or exponent notation.
int32 Int64Text(const void* value, int32 typeCode, int32 code, char* buffer, int32 size,
                uint8 separator) {
  const bool isSigned = NumRepresentation(typeCode) == kNumInt64;
  uint64 magnitude;
  bool negative = false;
  if (isSigned) {
    const int64 v = ReadNumAsInt64(typeCode, value);
    negative = v < 0;
    magnitude = negative ? 0 - static_cast<uint64>(v) : static_cast<uint64>(v);
  } else {
    magnitude = ReadNumAsUInt64(typeCode, value);
  }
  char digits[24];
  int32 count = NumToStr64Unsigned(magnitude, digits, sizeof digits, 10);
  TextSink out(buffer, size);
  if (negative) out.Put('-');
  // A code of 0 or less gives every digit, then -code zeros after the separator. For example, 42
  // with code -2 gives "42.00".
  if (code <= 0) {
    out.Put(digits);
    if (code < 0) {
      out.Put(static_cast<char>(separator));
      for (int32 i = 0; i < -code; ++i) out.Put('0');
    }
    return out.Finish();
  }
  int32 exponent = count - 1;
  if (code < count) {
    // Half up on the first dropped digit, the carry running to the front.
    bool carry = digits[code] >= '5';
    for (int32 i = code - 1; carry && i >= 0; --i) {
      carry = digits[i] == '9';
      digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
    }
    if (carry) {
      std::memmove(digits + 1, digits, static_cast<size_t>(code));
      digits[0] = '1';
      ++exponent;
    }
    count = code;
  }
  // When code exceeds the digit count, zeros pad the mantissa, so 7 with code 3 gives "7.00E+0".
  for (int32 i = 0; i < code; ++i) {
    if (i == 1) out.Put(static_cast<char>(separator));
    out.Put(i < count ? digits[i] : '0');
  }
  out.Put("E+");
  out.PutDecimal(static_cast<uint32>(exponent));
  return out.Finish();
}

int32 RealText(const void* value, int32 typeCode, int32 code, char* buffer, int32 size,
               uint8 separator) {
  if (Is64BitIntType(typeCode)) return Int64Text(value, typeCode, code, buffer, size, separator);
  const Extended x = LoadExtended(typeCode, value).re;
  DecimalRecord record;
  // A record never has more than 17 significant digits.
  ExtendedToDecimalRecord(std::min(code, 17), x, &record);
  if (code <= 0 && record.exponent < kDecimalExponentNaN) {
    // A fixed format too wide for the buffer becomes exponent notation; the record is
    // made again so that its last shown digit is rounded, not cut.
    const int32 c = std::max(code, -63);
    // e is the place of the highest digit. With c = -63 as a floor, a fixed text needing more than
    // size - 4 characters, or a value of 10^308 and above, is redone with 1 - c significant
    // digits; for example, code -3 becomes 4 digits.
    const int32 e = record.exponent + record.lastDigitIndex;
    if (e - c > size - 4 || e >= 308) {
      ExtendedToDecimalRecord(std::min(1 - c, 17), x, &record);
      return WriteDecimalRecord(record, 1 - c, buffer, size, separator);
    }
  }
  return WriteDecimalRecord(record, code, buffer, size, separator);
}

struct MantissaParts {
  bool negative;
  char digits[72];
  int32 count;
  const char* exponentAt;  // the 'E' or 'e' of the work text
};

// Any character other than a digit or the separator before the exponent letter fails, as does a
// text without the letter or without digits. Digits past 72 are dropped.
bool SplitExponentText(const char* text, uint8 separator, MantissaParts* parts) {
  const char* p = text;
  parts->negative = *p == '-';
  if (parts->negative) ++p;
  parts->count = 0;
  for (; *p && *p != 'E' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && parts->count < static_cast<int32>(sizeof parts->digits))
      parts->digits[parts->count++] = *p;
    else if (*p != static_cast<char>(separator))
      return false;
  }
  parts->exponentAt = p;
  return *p != '\0' && parts->count > 0;
}

// Engineering and SI notation. Returns -1 when the SI notation gives up.
int32 EngineeringText(const void* value, int32 typeCode, int32 d, char* buffer, int32 size,
                      uint8 separator, int32* shared, bool si) {
  // With sharing forbidden, SI returns -1 so EngineeringOrSI retries as plain engineering;
  // engineering simply ignores the shared value.
  if (shared && *shared == kNoSharing) {
    if (si) return -1;
    shared = nullptr;
  }
  char work[kWorkSize];
  // A positive code asks for exponent notation with d + 3 significant digits. A result without an
  // exponent letter has nothing to reshape and is copied as it is.
  NumToText(value, typeCode, static_cast<int16>(std::min(d + 3, 63)), work, kWorkSize, separator);
  if (!std::strchr(work, 'E') && !std::strchr(work, 'e')) {
    TextSink out(buffer, size);
    out.Put(work);
    return out.Finish();
  }
  MantissaParts parts;
  int32 x = 0, r = 0;
  // r is how far the separator moves right to make the exponent a multiple of 3, so r + 1 + d
  // significant digits are needed. If r is 2 the first text already has them. Otherwise the text
  // is redone with that count so rounding falls on the last shown digit, and the exponent is read
  // again because rounding can carry into it.
  for (int pass = 0; pass < 2; ++pass) {
    if (!SplitExponentText(work, separator, &parts)) {
      DK_DEBUG(kDbgSevFatal) << "Bad result from NumToText recursion 1.";
      return 0;
    }
    const char* exponentText = parts.exponentAt + 1;
    x = DecimalTextToInteger(&exponentText, static_cast<int32>(std::strlen(exponentText)), kNumInt32);
    if (shared) x += *shared;
    // C++ % keeps the sign, so x = -4 gives -1, which becomes 2; the exponent shown is then -6.
    r = ((x % 3) + 3) % 3;
    if (pass == 1 || r + 1 >= 3) break;
    NumToText(value, typeCode, static_cast<int16>(std::min(d + r + 1, 63)), work, kWorkSize,
              separator);
  }
  const int32 shown = x - r;
  // SI prefixes cover only 10^-24 to 10^24.
  if (si && (shown < -24 || shown > 24)) return -1;
  // The text redone for r = 0 already has d digits after the separator and a multiple-of-3
  // exponent.
  if (r == 0 && !shared && !si) {
    TextSink out(buffer, size);
    out.Put(work);
    return out.Finish();
  }
  TextSink out(buffer, size);
  if (parts.negative) out.Put('-');
  // r + 1 digits go before the separator and d after it, with zeros for digits the text lacks.
  for (int32 i = 0; i <= r; ++i) out.Put(i < parts.count ? parts.digits[i] : '0');
  if (d > 0) out.Put(static_cast<char>(separator));
  for (int32 i = 0; i < d; ++i) out.Put(r + 1 + i < parts.count ? parts.digits[r + 1 + i] : '0');
  // With sharing, the exponent is handed back and left out of the text; otherwise *shared is reset
  // to 0.
  if (shared && shown >= -24 && shown <= 24) {
    *shared = shown;
    return out.Finish();
  }
  if (shared) *shared = 0;
  if (si) {
    static const char kLetters[] = "yzafpnum kMGTPEZY";
    // shown / 3 + 8 picks the prefix letter, so -6 gives 'u' and 3 gives 'k'. Index 8 is the blank
    // for 10^0 and adds nothing.
    const int32 index = shown / 3 + 8;
    if (index != 8) out.Put(kLetters[index]);
    return out.Finish();
  }
  const int32 length = out.Finish();
  const uint32 magnitude = static_cast<uint32>(shown < 0 ? -shown : shown);
  // The exponent takes its letter, its sign and one to four digits.
  const int32 exponentLength = 2 + (magnitude >= 1000 ? 4 : magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1);
  // If the exponent does not fit, only the mantissa is returned, after a report.
  if (length + exponentLength > size - 1) {
    DK_DEBUG(kDbgSevFatal) << "buffer overflow imminent";
    return length;
  }
  TextSink tail(buffer + length, size - length);
  // The exponent letter is copied from the work text so its case stays the same.
  tail.Put(*parts.exponentAt);
  tail.Put(shown < 0 ? '-' : '+');
  tail.PutDecimal(magnitude);
  return length + tail.Finish();
}

int32 EngineeringOrSI(const void* value, int32 typeCode, int32 d, char* buffer, int32 size,
                      uint8 separator, int32* shared, bool si) {
  if (si) {
    const int32 n = EngineeringText(value, typeCode, d, buffer, size, separator, shared, true);
    if (n >= 0) return n;
    // If SI gives up, engineering runs without sharing.
    shared = nullptr;
  }
  return EngineeringText(value, typeCode, d, buffer, size, separator, shared, false);
}

// One real value (or an integer) of a fixed, exponent, SI or engineering class.
int32 RealOfClass(const void* value, int32 typeCode, int16 cls, int16 code, int32 d, char* buffer,
                  int32 size, uint8 separator, int32* shared) {
  switch (cls) {
    case kKCodeSI:
      return EngineeringOrSI(value, typeCode, d, buffer, size, separator, shared, true);
    case kKCodeEng:
      return EngineeringOrSI(value, typeCode, d, buffer, size, separator, shared, false);
    default:
      return RealText(value, typeCode, code, buffer, size, separator);
  }
}

// The real part in the first half of the buffer, a blank, the imaginary part with its sign
// and " i". With a shared exponent both parts start from the caller's; when they end on the
// same one it is handed back and shown by neither, else each part is written with its own.
int32 ComplexParts(const uint8* value, int32 typeCode, int16 cls, int16 code, int32 d,
                   char* buffer, int32 size, uint8 separator, int32* shared) {
  const int32 part = ComponentType(typeCode);
  const uint8* im = value + ComponentSize(typeCode);
  auto write = [&](int32* reExp, int32* imExp) {
    // The real part is held to half the buffer so the imaginary part keeps room.
    int32 n = RealOfClass(value, part, cls, code, d, buffer, size / 2, separator, reExp);
    TextSink mid(buffer + n, size - n);
    mid.Put(' ');
    const Extended imValue = LoadExtended(part, im).re;
    // Nonnegative values, +0 included, get a '+'; negatives and -0 bring their own '-'.
    if (!(imValue < 0 || (imValue == 0 && std::signbit(imValue)))) mid.Put('+');
    n += mid.Finish();
    // Two bytes are held back for the " i" suffix, which is added only if it fits.
    n += RealOfClass(im, part, cls, code, d, buffer + n, std::max(size - n - 2, 0), separator, imExp);
    if (n + 2 < size) {
      TextSink tail(buffer + n, size - n);
      tail.Put(" i");
      n += tail.Finish();
    }
    return n;
  };
  // Sharing applies only to SI and engineering classes, when a shared exponent is given and is not
  // 100.
  if (!shared || *shared == kNoSharing || (cls != kKCodeSI && cls != kKCodeEng)) return write(nullptr, nullptr);
  int32 reExp = *shared, imExp = *shared;
  const int32 n = write(&reExp, &imExp);
  // If the parts end on different exponents, both are written again each with its own, and *shared
  // keeps its entry value.
  if (reExp == imExp) {
    *shared = reExp;
    return n;
  }
  return write(nullptr, nullptr);
}

int32 PolarText(const uint8* value, int32 typeCode, int32 digits, char* buffer, int32 size,
                uint8 separator) {
  const int32 part = ComponentType(typeCode);
  const PolarValue polar = ComplexToPolar(LoadExtended(part, value).re,
                                          LoadExtended(part, value + ComponentSize(typeCode)).re);
  uint8 magnitude[kExtendedBytes], angle[kExtendedBytes];
  WriteExtended(polar.magnitude, magnitude);
  WriteExtended(polar.angle, angle);
  // A positive code writes both the magnitude and the angle in exponent notation with that many
  // significant digits, at least one.
  const int16 code = static_cast<int16>(std::max(digits, 1));
  int32 n = NumToText(magnitude, kNumFloatExt, code, buffer, size, separator);
  TextSink mid(buffer + n, size - n);
  mid.Put(" arg ");
  n += mid.Finish();
  return n + NumToText(angle, kNumFloatExt, code, buffer + n, size - n, separator);
}

// Integer classes: decimal, unsigned, and the bases 16, 8 and 2.
int32 IntegerText(const void* value, int32 typeCode, int16 cls, char* buffer, int32 size) {
  const bool wide = Is64BitIntType(typeCode);
  // Only decimal on a signed type shows a sign.
  if (cls == kKCodeDecimal && !IsUnsignedIntType(typeCode)) {
    return wide ? NumToStr64(ReadNumAsInt64(typeCode, value), buffer, size, 10)
                : NumToStr(ReadNumAsInt32(typeCode, value), buffer, size, 10);
  }
  if (cls == kKCodeDecimal || cls == kKCodeUnsigned) {
    return wide ? NumToStr64Unsigned(ReadNumAsUInt64(typeCode, value), buffer, size, 10)
                : NumToStrUnsigned(ReadNumAsUInt32(typeCode, value), buffer, size, 10);
  }
  const int32 base = cls == kKCodeHex ? 16 : (cls == kKCodeOctal ? 8 : 2);
  if (IsComplexType(typeCode)) {
    DK_DEBUG(kDbgSevError) << "Complex number can't be shown in bin/hex/oct";
    // Complex values show only their real part, read as an unsigned 32-bit number; a null value
    // shows all ones.
    const uint32 re = value ? ReadNumAsUInt32(ComponentType(typeCode), value) : 0xFFFFFFFFu;
    return NumToStrUnsigned(re, buffer, size, base);
  }
  if (IsRealOrComplexType(typeCode)) {
    const Extended x = value ? LoadExtended(typeCode, value).re : 0;
    // A negative real is read as signed 64-bit and shown as the two's-complement bit pattern of
    // that value.
    const uint64 bits = x < 0 ? static_cast<uint64>(ReadNumAsInt64(typeCode, value))
                              : ReadNumAsUInt64(typeCode, value);
    return NumToStr64Unsigned(bits, buffer, size, base);
  }
  uint64 bits = ReadNumAsUInt64(typeCode, value);
  const int32 width = NumSize(typeCode) * 8;
  // Keeps only the type's own bits. For an 8-bit type the mask is 0xFF, so at most two hex digits
  // appear.
  if (width < 64) bits &= (uint64{1} << width) - 1;
  return NumToStr64Unsigned(bits, buffer, size, base);
}

}  // namespace

int32 WriteDecimalRecord(const DecimalRecord& r, int32 code, char* buffer, int32 size,
                         uint8 separator) {
  TextSink out(buffer, size);
  if (r.exponent == kDecimalExponentNaN) {
    out.Put("NaN");
    return out.Finish();
  }
  // The sign bit also marks infinities; NaN is never signed.
  if (r.sign & 0x80) out.Put('-');
  if (r.exponent == kDecimalExponentInfinity) {
    out.Put("Inf");
    return out.Finish();
  }
  const int32 e = r.exponent + r.lastDigitIndex;
  if (code < -63) code = -63;
  // A code below -63 is raised to -63. A fixed text wider than size - 4, or a value with e of 308
  // and above, switches to exponent notation with 1 - code digits.
  if (code <= 0 && (e - code > size - 4 || e >= 308)) code = 1 - code;
  const bool exponentNotation = code > 0;
  // Caps the code to leave room for the sign, separator and exponent. In fixed notation a small
  // buffer loses its fraction: 0.05 with code -2 and size 5 becomes code 0 and gives "0".
  if (code > size - 8) code = std::max(size - 8, 0);
  if (!exponentNotation) {
    const int32 f = -code;
    if (!RecordDigitsValid(r, e < 0 ? "bad pdr, dec fmt, exp < 0" : "bad pdr, dec fmt")) return 0;
    if (e >= 0) {
      bool leading = true;
      for (int32 j = e; j >= 0; --j) {
        const int32 digit = DigitAtPlace(r, j);
        // Zeros above place 0 are skipped, but place 0 is always written.
        if (leading && digit == 0 && j > 0) continue;
        leading = false;
        out.Put(static_cast<char>('0' + digit));
      }
    } else {
      out.Put('0');
    }
    if (f > 0) {
      out.Put(static_cast<char>(separator));
      // Places below the record's digits read as 0.
      for (int32 j = -1; j >= -f; --j) out.Put(static_cast<char>('0' + DigitAtPlace(r, j)));
    }
    return out.Finish();
  }
  if (!RecordDigitsValid(r, "bad pdr, exp fmt")) return 0;
  // The first digit is always shown, even when the buffer leaves room for no more.
  const int32 n = std::max(code, 1);
  if (e < -4915) {
    // Below the smallest place this notation shows: zero, without a sign.
    TextSink zero(buffer, size);
    for (int32 i = 0; i < n; ++i) {
      if (i == 1) zero.Put(static_cast<char>(separator));
      zero.Put('0');
    }
    zero.Put("E+0");
    return zero.Finish();
  }
  for (int32 i = 0; i < n; ++i) {
    if (i == 1) out.Put(static_cast<char>(separator));
    // Digits run from place e downward, n of them, so 1234 with code 3 shows "1.23E+3" when the
    // record holds those three digits.
    out.Put(static_cast<char>('0' + DigitAtPlace(r, e - i)));
  }
  out.Put('E');
  out.Put(e < 0 ? '-' : '+');
  out.PutDecimal(static_cast<uint32>(e < 0 ? -e : e));
  return out.Finish();
}

int32 NumToText(const void* value, int32 typeCode, int16 formatCode, char* buffer, int32 size,
                uint8 separator, int32* sharedExponent) {
  if (!buffer || size <= 0) return 0;
  // Writing the terminator first leaves an empty string when nothing else is written.
  buffer[0] = '\0';
  const bool outerCut = tTextCut;
  tTextCut = false;
  const int16 cls = KCodeClass(formatCode);
  const int32 d = KCodeDigits(formatCode);
  const bool complex = IsComplexType(typeCode);
  int32 n = 0;
  // Integer classes go first, whatever the type, so a real can be shown in hex or binary.
  if (cls >= kKCodeDecimal && cls <= kKCodeBinary) {
    n = IntegerText(value, typeCode, cls, buffer, size);
  } else if (!value) {
    TextSink out(buffer, size);
    out.Put(complex ? "0 + 0i" : "0");
    n = out.Finish();
  } else if (cls == kKCodeExpNeg) {
    // Reals get fixed notation with 63 fraction digits, which WriteDecimalRecord turns into
    // exponent notation when too wide; complex values are shown in polar form.
    n = complex ? PolarText(static_cast<const uint8*>(value), typeCode, formatCode + 100, buffer,
                            size, separator)
                : RealText(value, typeCode, -63, buffer, size, separator);
  } else if (cls == kKCodeFixed || cls == kKCodeExp || cls == kKCodeSI || cls == kKCodeEng) {
    // The fixed and exponent classes write by the code itself; the others by its digits.
    const int16 code = (cls == kKCodeExp || cls == kKCodeFixed) ? formatCode : int16{0};
    n = complex ? ComplexParts(static_cast<const uint8*>(value), typeCode, cls, code, d, buffer,
                               size, separator, sharedExponent)
                : RealOfClass(value, typeCode, cls, code, d, buffer, size, separator,
                              sharedExponent);
  } else if (complex) {
    // Any other class writes a complex in fixed notation with d fraction digits and no sharing. A
    // non-complex value in such a class gives an empty text.
    n = ComplexParts(static_cast<const uint8*>(value), typeCode, kKCodeFixed,
                     static_cast<int16>(-d), d, buffer, size, separator, nullptr);
  }
  // The caller's flag is restored before reporting, so a cut is reported only by the call it
  // happened in.
  const bool cut = tTextCut;
  tTextCut = outerCut;
  if (cut) DK_DEBUG(kDbgSevFatal) << "buffer overflow";
  return n;
}
