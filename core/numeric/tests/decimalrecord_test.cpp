// Decimal records of extended values, and the floating-point support around them.
#include "numeric/decimalrecord.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "numeric/floatsupport.h"
#include "numeric_testing.h"

namespace {

// The digits of a record as text, first digit first.
std::string Digits(const DecimalRecord& r) {
  // Index 0 holds the last digit, so counting down from lastDigitIndex gives the digits in reading
  // order.
  std::string s;
  for (int32 p = r.lastDigitIndex; p >= 0; --p) s.push_back(static_cast<char>('0' + DecimalRecordDigit(r, p)));
  return s;
}

TEST(ExtendedToDecimalRecord, RoundsToTheRequestedDigits) {
  struct Case {
    Extended x;
    int32 request;
    const char* digits;
    int32 exponent;
    uint8 sign;
  };
  // The value is about the digits times ten to the exponent; for example, 1234500 times 10^-3 is
  // 1234.5. Ties go to even (1234.5 gives 1234, 1235.5 gives 1236, -2.5 gives 2). A carry can
  // lengthen the digits (9.96 gives "10"). The 0.1 and 1e20 rows show that no more than 18 digits
  // come out. The sign stays apart, as 0x80.
  const Case cases[] = {
      {1234.5L, 7, "1234500", -3, 0},
      {1234.5L, 0, "1234", 0, 0},
      {1235.5L, 0, "1236", 0, 0},
      {0.06L, -1, "1", -1, 0},
      {0.04L, -1, "0", -1, 0},
      {0.004L, -2, "0", -2, 0},
      {0.0004L, -2, "000", -2, 0},
      {-2.5L, 1, "2", 0, 0x80},
      {9.96L, 2, "10", 0, 0},
      {99.96L, -1, "100", 0, 0},
      {1e20L, -5, "100000000000000000", 3, 0},
      {0.0L, 3, "000", -2, 0},
      {-0.0L, -2, "000", -2, 0x80},
      {0.1L, 25, "100000000000000000", -18, 0},
      {18446744073709551615.0L, 18, "184467440737095516", 2, 0},
      {std::numeric_limits<Extended>::max(), 3, "119", 4930, 0},
      {std::numeric_limits<Extended>::denorm_min(), 2, "36", -4952, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    DecimalRecord r;
    // Filled with 0xEE first, so a field the conversion does not write fails the checks instead of
    // passing by chance.
    std::memset(&r, 0xEE, sizeof r);
    ExtendedToDecimalRecord(c.request, c.x, &r);
    EXPECT_EQ(Digits(r), c.digits);
    EXPECT_EQ(r.exponent, c.exponent);
    EXPECT_EQ(r.sign, c.sign);
  }
}

TEST(ExtendedToDecimalRecord, MarksInfinitiesAndNaNs) {
  DecimalRecord r;
  ExtendedToDecimalRecord(5, -std::numeric_limits<Extended>::infinity(), &r);
  EXPECT_EQ(r.exponent, kDecimalExponentInfinity);
  EXPECT_EQ(r.sign, 0x80);
  // Unlike an infinity, a NaN does not keep its sign: -NaN gives sign 0.
  ExtendedToDecimalRecord(5, -std::numeric_limits<Extended>::quiet_NaN(), &r);
  EXPECT_EQ(r.exponent, kDecimalExponentNaN);
  EXPECT_EQ(r.sign, 0);
}

// 2.675 has no exact binary value, so its last digit depends on rounding. The record must be
// byte-for-byte the same under upward rounding as under nearest.
TEST(ExtendedToDecimalRecord, DoesNotDependOnTheUnitsRoundingMode) {
  DecimalRecord nearest, up;
  ExtendedToDecimalRecord(3, 2.675L, &nearest);
  const int saved = std::fegetround();
  std::fesetround(FE_UPWARD);
  ExtendedToDecimalRecord(3, 2.675L, &up);
  std::fesetround(saved);
  EXPECT_EQ(std::memcmp(&nearest, &up, sizeof nearest), 0);
}

TEST(FloatSupport, ClassifiesAndTestsSigns) {
  const double negInf = -HUGE_VAL, one = 1.0, nan = std::nan("");
  const float negSingle = -0.5f;
  const NumBytes extNaN = ExtendedBytes(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(ClassifySpecialFloat(&negInf, 10), kFloatNegInfinity);
  EXPECT_EQ(ClassifySpecialFloat(&nan, 10), kFloatNaN);
  EXPECT_EQ(ClassifySpecialFloat(extNaN.data(), 11), kFloatNaN);
  EXPECT_EQ(ClassifySpecialFloat(&one, 10), kFloatOrdinary);
  // Type 3 is not a real type, so even the bytes of an infinity classify as ordinary.
  EXPECT_EQ(ClassifySpecialFloat(&negInf, 3), kFloatOrdinary);
  EXPECT_EQ(IsNegativeSingle(&negSingle), 1);
  EXPECT_EQ(IsNegativeDouble(&nan), 0);
  const NumBytes negZero = ExtendedBytes(-0.0L);
  EXPECT_EQ(IsNegativeExtended(negZero.data()), 1);
}

TEST(FloatSupport, ComplexToPolar) {
  const Extended halfPi = std::numbers::pi_v<Extended> / 2;
  // A zero real part takes the direct path: the magnitude is |im| and the angle is exactly minus
  // the half-pi constant.
  PolarValue p = ComplexToPolar(0, -2);
  EXPECT_EQ(p.magnitude, 2);
  EXPECT_EQ(p.angle, -halfPi);
  // A 3-4-5 triangle, so the magnitude is exact and any loss of precision would show.
  p = ComplexToPolar(3, 4);
  EXPECT_EQ(p.magnitude, 5);
  EXPECT_EQ(p.angle, std::atan2(4.0L, 3.0L));
  p = ComplexToPolar(0, 0);
  EXPECT_EQ(p.magnitude, 0);
  EXPECT_EQ(p.angle, 0);
  // The same at the 53-bit precision that Windows gives the threads a host starts.
  uint16 saved;
  asm volatile("fnstcw %0" : "=m"(saved));
  // Sets the precision-control bits (8 and 9) to 53-bit precision. ComplexToPolar must still give
  // the same results as at 64 bits, because it sets its own precision.
  const uint16 doublePrecision = static_cast<uint16>((saved & ~0x0300u) | 0x0200u);
  asm volatile("fldcw %0" : : "m"(doublePrecision));
  const PolarValue atDouble = ComplexToPolar(1, 3);
  // The control word is put back before the 64-bit reference is computed, so the two calls really
  // run at different precisions.
  asm volatile("fldcw %0" : : "m"(saved));
  const PolarValue atExtended = ComplexToPolar(1, 3);
  EXPECT_EQ(atDouble.magnitude, atExtended.magnitude);
  EXPECT_EQ(atDouble.angle, atExtended.angle);
  p = ComplexToPolar(std::nanl(""), 1);
  EXPECT_TRUE(std::isnan(p.magnitude) && std::isnan(p.angle));
}

TEST(FloatSupport, PowersOfTenAndConstants) {
  // The table is zero until it is filled, so it must be filled before any entry is read.
  FillPowersOfTen();
  EXPECT_EQ(PowerOfTenEntry(0), 1);
  EXPECT_EQ(PowerOfTenEntry(1), 10);
  // Entries are 1, 10, 10^2, 10^4, 10^8, 10^16, ..., so entry 5 is 10^16 and entry 13 is 10^4096.
  EXPECT_EQ(PowerOfTenEntry(5), 1e16L);
  // 1e32 needs more than 64 bits; its square-of-the-square, rounded, is the nearest value.
  EXPECT_EQ(PowerOfTenEntry(6), 1e32L);
  EXPECT_GT(PowerOfTenEntry(13), 1e4095L);
  // The constants are zero until this call sets them.
  SetFloatingPointConstants();
  const FloatingPointConstants& c = CurrentFloatingPointConstants();
  float singleNaN;
  std::memcpy(&singleNaN, c.nan, sizeof singleNaN);
  EXPECT_TRUE(std::isnan(singleNaN));
  double doubleInf;
  // Copied as raw bytes, so the stored bit pattern itself is tested as a double.
  std::memcpy(&doubleInf, &c.doubleNegInfinity, sizeof doubleInf);
  EXPECT_EQ(doubleInf, -HUGE_VAL);
  EXPECT_EQ(c.singlePosInfinity, 0x7F800000u);
}

}  // namespace
