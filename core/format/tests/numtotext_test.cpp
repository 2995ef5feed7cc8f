// NumToText: every class of format code over the host number types, and its reports.
#include "format/numtotext.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "diagnostics_testing.h"
#include "numeric/extended.h"
#include "numeric/numtypes.h"
#include "../../numeric/tests/numeric_testing.h"

namespace {

// The buffer holds 1100 bytes, but only `size` (256 by default) is passed as the limit, so
// overflow cases stay inside the array. The terminator must sit right at the returned count.
// `shared` is handed through for the shared-exponent cases.
std::string Text(const NumBytes& value, int32 type, int16 code, int32 size = 256,
                 int32* shared = nullptr) {
  char buffer[1100];
  const int32 n = NumToText(value.data(), type, code, buffer, size, '.', shared);
  EXPECT_EQ(buffer[n], '\0');
  return std::string(buffer, static_cast<size_t>(n));
}

// From the cases: 64 is signed decimal, 65 unsigned decimal (INT32_MIN gives 2147483648, int8 -1
// gives 255), 66 hex, 67 octal and 68 binary, each as wide as the type. A real is first made an
// integer: -1.0 shows all 64 bits, 255.4 gives FF, 2.5 gives 2, and 1e10 in decimal stops at
// 2147483647.
TEST(NumToText, IntegerClasses) {
  struct Case {
    NumBytes value;
    int32 type;
    int16 code;
    const char* expected;
  };
  const Case cases[] = {
      {BytesOf<int32>(INT32_MIN), kNumInt32, 64, "-2147483648"},
      {BytesOf<int32>(INT32_MIN), kNumInt32, 65, "2147483648"},
      {BytesOf<int8>(-1), kNumInt8, 65, "255"},
      {BytesOf<uint32>(4000000000u), kNumUInt32, 64, "4000000000"},
      {BytesOf<int64>(INT64_MIN), kNumInt64, 64, "-9223372036854775808"},
      {BytesOf<uint64>(~uint64{0}), kNumUInt64, 64, "18446744073709551615"},
      {BytesOf<int8>(-1), kNumInt8, 66, "FF"},
      {BytesOf<int16>(-1), kNumInt16, 66, "FFFF"},
      {BytesOf<int32>(-1), kNumInt32, 66, "FFFFFFFF"},
      {BytesOf<int64>(-1), kNumInt64, 66, "FFFFFFFFFFFFFFFF"},
      {BytesOf<double>(-1.0), kNumFloat64, 66, "FFFFFFFFFFFFFFFF"},
      {BytesOf<double>(255.4), kNumFloat64, 66, "FF"},
      {BytesOf<uint16>(8), kNumUInt16, 67, "10"},
      {BytesOf<int8>(-128), kNumInt8, 68, "10000000"},
      {BytesOf<double>(2.5), kNumFloat64, 64, "2"},
      {BytesOf<double>(1e10), kNumFloat64, 64, "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Text(c.value, c.type, c.code), c.expected);
  }
}

TEST(NumToText, FixedAndExponentNotation) {
  struct Case {
    NumBytes value;
    int32 type;
    int16 code;
    const char* expected;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {BytesOf(1234.5), kNumFloat64, 7, "1.234500E+3"},
      {BytesOf(1234.5), kNumFloat64, 1, "1E+3"},
      {BytesOf(2.675), kNumFloat64, -2, "2.67"},
      {BytesOf(0.125), kNumFloat64, -2, "0.12"},
      {BytesOf(0.375), kNumFloat64, -2, "0.38"},
      {BytesOf(0.06), kNumFloat64, -1, "0.1"},
      {BytesOf(0.04), kNumFloat64, -1, "0.0"},
      {BytesOf(0.004), kNumFloat64, -1, "0.0"},
      {BytesOf(-0.004), kNumFloat64, -1, "-0.0"},
      {BytesOf(9.96), kNumFloat64, -1, "10.0"},
      {BytesOf(99999.5), kNumFloat64, 0, "100000"},
      {BytesOf(9.9999999), kNumFloat64, 3, "1.00E+1"},
      {BytesOf(0.0), kNumFloat64, 3, "0.00E+0"},
      {BytesOf(0.0), kNumFloat64, -3, "0.000"},
      {BytesOf(1e-5), kNumFloat64, 2, "1.0E-5"},
      {BytesOf(123456789012345678901.0), kNumFloat64, 0, "123456789012345684000"},
      {BytesOf(1.0), kNumFloat64, 25, "1.000000000000000000000000E+0"},
      {BytesOf(kNaN), kNumFloat64, 5, "NaN"},
      {BytesOf(-kNaN), kNumFloat64, -2, "NaN"},
      {BytesOf(-kInf), kNumFloat64, -2, "-Inf"},
      {BytesOf(kInf), kNumFloat32 + 1, 3, "Inf"},
      {BytesOf(2.5f), kNumFloat32, -1, "2.5"},
      {ExtendedBytes(1e4000L), kNumFloatExt, 3, "1.00E+4000"},
      {ExtendedBytes(std::numeric_limits<Extended>::denorm_min()), kNumFloatExt, 3, "0.00E+0"},
      {BytesOf<int32>(-42), kNumInt32, -2, "-42.00"},
      {BytesOf<int64>(999), kNumInt64, 2, "1.0E+3"},
      {BytesOf<int64>(999), kNumInt64, 3, "9.99E+2"},
      {BytesOf<int64>(-12), kNumInt64, 4, "-1.200E+1"},
      {BytesOf<uint64>(~uint64{0}), kNumUInt64, 1, "2E+19"},
      {BytesOf<int64>(7), kNumInt64, -2, "7.00"},
      {BytesOf<int64>(7), kNumInt64, 0, "7"},
      {ComplexBytes(1.0, 2.0), kNumComplex128, 2, "1.0E+0 +2.0E+0 i"},
      {ComplexBytes(1.0f, -2.0f), kNumComplex64, -1, "1.0 -2.0 i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Text(c.value, c.type, c.code), c.expected);
  }
}

TEST(NumToText, WideFixedFormatsBecomeRoundedExponentNotation) {
  // The first digit's exponent may reach 246 in fixed code -6 with 256 bytes; above it the
  // text switches to 7 significant digits, rounded.
  EXPECT_EQ(Text(BytesOf(1e246), kNumFloat64, -6).size(), 247u + 7u);
  EXPECT_EQ(Text(BytesOf(1.23456789e247), kNumFloat64, -6), "1.234568E+247");
  EXPECT_EQ(Text(BytesOf(1e308), kNumFloat64, 0, 1024), "1E+308");
  // Code -100 also switches to exponent notation, with the digits beyond the record's precision
  // written as zeros.
  EXPECT_EQ(Text(BytesOf(-5e300), kNumFloat64, -100), "-5.000000000000000300000000000000000000000000000000000000000000000E+300");
}

// Exponents are multiples of three, leaving a mantissa from 1 up to 1000. 100–102 write an SI
// prefix and 131–133 write an E exponent. Outside the prefixes, as with 1e30, the SI codes fall
// back to E notation. Rounding can carry a step up: 999.96 becomes 1.0E+3. 2e-24 uses the smallest
// prefix, y.
TEST(NumToText, EngineeringAndSI) {
  struct Case {
    NumBytes value;
    int16 code;
    const char* expected;
  };
  const Case cases[] = {
      {BytesOf(0.5), 133, "500.00E-3"},
      {BytesOf(0.5), 102, "500.00m"},
      {BytesOf(1e30), 102, "1.00E+30"},
      {BytesOf(1e30), 133, "1.00E+30"},
      {BytesOf(-12345.0), 132, "-12.3E+3"},
      {BytesOf(12345.0), 101, "12.3k"},
      {BytesOf(1.5), 101, "1.5"},
      {BytesOf(999.96), 132, "1.0E+3"},
      {BytesOf(2e-24), 100, "2y"},
      {BytesOf(std::numeric_limits<double>::infinity()), 101, "Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Text(c.value, kNumFloat64, c.code), c.expected);
  }
}

// A zero exponent lets the call choose one and write it back, and the text then carries no prefix:
// 0.5 gives "500.00" with -3. A caller's exponent is used as given (2.0 stays "2" at 3). An
// exponent of 100 is not taken: the value shows its own exponent, and the variable is left
// unchanged.
TEST(NumToText, SharedExponent) {
  int32 shared = 0;
  EXPECT_EQ(Text(BytesOf(0.5), kNumFloat64, 102, 256, &shared), "500.00");
  EXPECT_EQ(shared, -3);
  shared = 3;  // the caller's unit is already kilo
  EXPECT_EQ(Text(BytesOf(2.0), kNumFloat64, 131, 256, &shared), "2");
  EXPECT_EQ(shared, 3);
  shared = 100;
  EXPECT_EQ(Text(BytesOf(0.5), kNumFloat64, 102, 256, &shared), "500.00E-3");
  EXPECT_EQ(shared, 100);
  // Both parts of a complex number share one exponent, or each shows its own.
  shared = 0;
  // Here one exponent fits both parts, so it is stored in the variable. In the next case 1500 and
  // 0.002 need different exponents, so each part carries its own prefix.
  EXPECT_EQ(Text(ComplexBytes(1500.0, 2000.0), kNumComplex128, 101, 256, &shared), "1.5 +2.0 i");
  EXPECT_EQ(shared, 3);
  shared = 0;
  EXPECT_EQ(Text(ComplexBytes(1500.0, 0.002), kNumComplex128, 101, 256, &shared), "1.5k +2.0m i");
}

TEST(NumToText, PolarAndOtherClasses) {
  // Codes -97 and -98 write magnitude and angle in radians: |3+4i| = 5, atan2(4, 3) ≈ 0.927 and
  // atan2(-2, 0) ≈ -1.6.
  EXPECT_EQ(Text(ComplexBytes(3.0, 4.0), kNumComplex128, -97, 256),
            "5.00E+0 arg 9.27E-1");
  EXPECT_EQ(Text(ComplexBytes(0.0, -2.0), kNumComplex128, -98, 256), "2.0E+0 arg -1.6E+0");
  EXPECT_EQ(Text(BytesOf(0.5), kNumFloat64, -98).size(), 65u);
  EXPECT_EQ(Text(ComplexBytes(1.0, 2.0), kNumComplex128, 202), "1.00 +2.00 i");
  // Code 202 formats a complex value in fixed form but gives a real value no text.
  EXPECT_EQ(Text(BytesOf(1.0), kNumFloat64, 202), "");
}

// A null value pointer prints zero and returns its length: "0" for reals and integers, "0 + 0i" (6
// characters) for complex.
TEST(NumToText, NullValue) {
  char buffer[16];
  EXPECT_EQ(NumToText(nullptr, kNumFloat64, 3, buffer, sizeof buffer, '.'), 1);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(NumToText(nullptr, kNumComplex128, 3, buffer, sizeof buffer, '.'), 6);
  EXPECT_STREQ(buffer, "0 + 0i");
  EXPECT_EQ(NumToText(nullptr, kNumInt32, 64, buffer, sizeof buffer, '.'), 1);
  EXPECT_STREQ(buffer, "0");
}

TEST(NumToText, ReportsComplexInBaseAndOverflow) {
  CapturedDebugOutput captured;
  // A complex value in hex shows only its real part, 255 as FF, and logs one message.
  EXPECT_EQ(Text(ComplexBytes(255.0, 1.0), kNumComplex128, 66), "FF");
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_NE(captured.lines[0].find("Complex number can't be shown in bin/hex/oct"), std::string::npos);
  // "1234.500" needs more than the 6 bytes allowed, so the text falls back to "1E+3". At 4 bytes
  // even "1.234500E+3" cannot fit, and the call logs an overflow and terminates.
  EXPECT_EQ(Text(BytesOf(1234.5), kNumFloat64, -3, 6), "1E+3");
  EXPECT_THROW(Text(BytesOf(1234.5), kNumFloat64, 7, 4), TerminateCalled);
  EXPECT_NE(captured.lines.back().find("buffer overflow"), std::string::npos);
}

// Against a correctly rounded reference: with 17 significant digits or fewer, and with
// fixed formats whose digits stay within the 18 of a record, every text agrees with
// std::to_chars once its exponent is written the way the core writes it.
std::string ReferenceScientific(double v, int digits) {
  // to_chars with digits-1 fraction digits gives, for example, "1.234500e+03" for 1234.5 at 7
  // digits. The exponent is then rewritten without leading zeros as "E+3".
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, digits - 1);
  std::string s(buffer, r.ptr);
  const size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  const int exponent = std::stoi(s.substr(e + 1));
  return mantissa + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

std::string ReferenceFixed(double v, int fraction) {
  char buffer[400];
  // Fixed form with exactly `fraction` digits after the point. The 400 bytes cover any finite
  // double below 1e300 with up to 11 fraction digits.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, fraction);
  return std::string(buffer, r.ptr);
}

TEST(NumToText, AgreesWithCorrectlyRoundedReference) {
  std::mt19937_64 random(12345);
  int fixedCompared = 0;
  for (int i = 0; i < 200000; ++i) {
    uint64 bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    // Raw bit patterns are mostly huge or tiny. Every even step instead uses a value in [0, 1)
    // scaled by 10^-20 to 10^19, so ordinary magnitudes are covered.
    if (i % 2 == 0) v = std::ldexp(static_cast<double>(bits >> 11), -53) * std::pow(10.0, static_cast<int>(bits % 40) - 20);
    // Uses 1 to 17 significant digits. The fraction count below uses other bits, 0 to 11.
    const int digits = 1 + static_cast<int>((bits >> 3) % 17);
    ASSERT_EQ(Text(BytesOf(v), kNumFloat64, static_cast<int16>(digits)), ReferenceScientific(v, digits)) << v;
    const int fraction = static_cast<int>((bits >> 7) % 12);
    const double magnitude = std::fabs(v);
    // A record holds 18 digits; fixed text with more significant places pads with zeros.
    if (magnitude != 0 && std::floor(std::log10(magnitude)) + fraction >= 17) continue;
    // Values this large would need more fixed digits than the reference buffer holds.
    if (magnitude >= 1e300) continue;
    ++fixedCompared;
    ASSERT_EQ(Text(BytesOf(v), kNumFloat64, static_cast<int16>(-fraction), 1024), ReferenceFixed(v, fraction)) << v;
  }
  // Both skips must leave enough fixed comparisons for the check to mean something.
  EXPECT_GT(fixedCompared, 50000);
}

}  // namespace
