// Numeric type codes: sizes and classes, type tests, ConvertNum, the integer readers and
// RoundToUInt32.
#include "numeric/numtypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "diagnostics_testing.h"
#include "numeric_testing.h"

namespace {

// Quiet NaN and infinity sources for the conversion, reader and rounding tables.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNaNSingle = std::numeric_limits<float>::quiet_NaN();

// Captured debug lines begin with a prefix that ends in "): ", so the tests match only the tail of
// each line.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Codes 1 to 14 fall into four classes. Class 0 is signed integers of 1, 2, 4 and 8 bytes, class 1
// the unsigned ones, class 2 reals of 4, 8 and 10 bytes, and class 3 complex values of 8, 16 and
// 20 bytes. The larger codes 0x15, 30 (0x1E), 0x10B and 0x1FF03 get the size and class of their
// low four bits: 5, 14, 11 and 3. Codes 15 and 16 give size 0 and class 64.
TEST(NumTypes, SizeAndClassByLowFourBits) {
  struct Case {
    int32 code;
    int32 size;
    int32 numClass;
  };
  const Case cases[] = {
      {1, 1, 0},   {2, 2, 0},    {3, 4, 0},   {4, 8, 0},      {5, 1, 1},
      {6, 2, 1},   {7, 4, 1},    {8, 8, 1},   {9, 4, 2},      {10, 8, 2},
      {11, 10, 2}, {12, 8, 3},   {13, 16, 3}, {14, 20, 3},    {15, 0, 64},
      {16, 0, 64}, {0x15, 1, 1}, {30, 20, 3}, {0x10B, 10, 2}, {0x1FF03, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(NumSize(c.code), c.size);
    EXPECT_EQ(NumClass(c.code), c.numClass);
  }
}

// For each of these codes, both NumSize and NumClass must log one line and throw TerminateCalled.
// Exactly two lines are expected, in call order.
TEST(NumTypes, SizeAndClassOfNonNumericCodesAreFatal) {
  for (int32 code : {0, 31, 0x20, 0x100}) {
    SCOPED_TRACE(code);
    CapturedDebugOutput captured;
    EXPECT_THROW(NumSize(code), TerminateCalled);
    EXPECT_THROW(NumClass(code), TerminateCalled);
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_TRUE(
        EndsWith(captured.lines[0], "): NumSize called on non-numeric tc: " + std::to_string(code)))
        << captured.lines[0];
    EXPECT_TRUE(EndsWith(captured.lines[1],
                         "): NumClass called on non-numeric tc: " + std::to_string(code)))
        << captured.lines[1];
  }
}

// Codes 0, 15 and 35 answer false to every test. 20 and 24 behave like 4 and 8, and 0x104 like a
// signed 64-bit integer. None of these calls may log, unlike NumSize on code 0.
TEST(NumTypes, TypeTests) {
  struct Case {
    int32 code;
    bool isSigned, isUnsigned, isInt, is64, isRealOrComplex, isComplex;
  };
  const Case cases[] = {
      {1, true, false, true, false, false, false},
      {4, true, false, true, true, false, false},
      {5, false, true, true, false, false, false},
      {8, false, true, true, true, false, false},
      {20, true, false, true, true, false, false},
      {24, false, true, true, true, false, false},
      {9, false, false, false, false, true, false},
      {11, false, false, false, false, true, false},
      {12, false, false, false, false, true, true},
      {30, false, false, false, false, true, true},
      {0, false, false, false, false, false, false},
      {15, false, false, false, false, false, false},
      {35, false, false, false, false, false, false},
      {0x104, true, false, true, true, false, false},
  };
  CapturedDebugOutput captured;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsSignedIntType(c.code), c.isSigned);
    EXPECT_EQ(IsUnsignedIntType(c.code), c.isUnsigned);
    EXPECT_EQ(IsIntType(c.code), c.isInt);
    EXPECT_EQ(Is64BitIntType(c.code), c.is64);
    EXPECT_EQ(IsRealOrComplexType(c.code), c.isRealOrComplex);
    EXPECT_EQ(IsComplexType(c.code), c.isComplex);
  }
  EXPECT_TRUE(captured.lines.empty());
}

// One conversion: the source bytes read under srcType, and the bytes expected in the target under
// dstType.
struct ConvertCase {
  const char* what;
  int32 srcType;
  NumBytes src;
  int32 dstType;
  NumBytes expected;
};

// Integer targets keep the low bytes: int32 300 becomes 300 mod 256 = 44 in a uint8, and uint64
// max becomes int8 -1. A real tie rounds to even and then saturates: 4294967295.5 would go to the
// even 2^32, which does not fit, so it gives uint32 max. 2^63 gives int64 max. uint32 max becomes
// 4294967296 as single, since a float holds 24 significant bits. A complex source converts only
// its real part, so 2.5+7i gives int32 2.
const ConvertCase kConvertCases[] = {
    // Between integer types: widened by the source's signedness, then cut.
    {"int16 -1 to uint16", kNumInt16, BytesOf<int16>(-1), kNumUInt16, BytesOf<uint16>(65535)},
    {"int32 300 to uint8", kNumInt32, BytesOf<int32>(300), kNumUInt8, BytesOf<uint8>(44)},
    {"uint64 max to int8", kNumUInt64, BytesOf(~uint64{0}), kNumInt8, BytesOf<int8>(-1)},
    {"int8 -1 to int64", kNumInt8, BytesOf<int8>(-1), kNumInt64, BytesOf<int64>(-1)},
    {"uint32 max to int64", kNumUInt32, BytesOf<uint32>(0xFFFFFFFF), kNumInt64,
     BytesOf<int64>(4294967295)},
    {"code 0x15 is uint8", 0x15, BytesOf<uint8>(200), 0x13, BytesOf<int32>(200)},
    // Real to integer: nearest, ties to even, saturating; a NaN gives the largest value.
    {"2.5 to int32", kNumFloat64, BytesOf(2.5), kNumInt32, BytesOf<int32>(2)},
    {"3.5 to int32", kNumFloat64, BytesOf(3.5), kNumInt32, BytesOf<int32>(4)},
    {"-2.5 to int32", kNumFloat64, BytesOf(-2.5), kNumInt32, BytesOf<int32>(-2)},
    {"-2.6 to int32", kNumFloat64, BytesOf(-2.6), kNumInt32, BytesOf<int32>(-3)},
    {"1e10 to int32", kNumFloat64, BytesOf(1e10), kNumInt32, BytesOf<int32>(2147483647)},
    {"-1e10 to int32", kNumFloat64, BytesOf(-1e10), kNumInt32,
     BytesOf(std::numeric_limits<int32>::min())},
    {"-5 to uint8", kNumFloat64, BytesOf(-5.0), kNumUInt8, BytesOf<uint8>(0)},
    {"300 to uint8", kNumFloat64, BytesOf(300.0), kNumUInt8, BytesOf<uint8>(255)},
    {"single NaN to int16", kNumFloat32, BytesOf(kNaNSingle), kNumInt16, BytesOf<int16>(32767)},
    {"NaN to uint32", kNumFloat64, BytesOf(kNaN), kNumUInt32, BytesOf<uint32>(0xFFFFFFFF)},
    {"NaN to int64", kNumFloat64, BytesOf(kNaN), kNumInt64,
     BytesOf(std::numeric_limits<int64>::max())},
    {"NaN to uint64", kNumFloat64, BytesOf(kNaN), kNumUInt64, BytesOf(~uint64{0})},
    {"+inf to int32", kNumFloat64, BytesOf(kInf), kNumInt32, BytesOf<int32>(2147483647)},
    {"-inf to int8", kNumFloat64, BytesOf(-kInf), kNumInt8, BytesOf<int8>(-128)},
    {"2^63 to uint64", kNumFloat64, BytesOf(9223372036854775808.0), kNumUInt64,
     BytesOf(uint64{1} << 63)},
    {"2^64 to uint64", kNumFloat64, BytesOf(18446744073709551616.0), kNumUInt64,
     BytesOf(~uint64{0})},
    {"-1 to uint64", kNumFloat64, BytesOf(-1.0), kNumUInt64, BytesOf(uint64{0})},
    {"2^63 to int64", kNumFloat64, BytesOf(9223372036854775808.0), kNumInt64,
     BytesOf(std::numeric_limits<int64>::max())},
    {"-2^63 to int64", kNumFloat64, BytesOf(-9223372036854775808.0), kNumInt64,
     BytesOf(std::numeric_limits<int64>::min())},
    {"4294967295.5 to uint32", kNumFloat64, BytesOf(4294967295.5), kNumUInt32,
     BytesOf<uint32>(0xFFFFFFFF)},
    // Extended values near the 64-bit limits are exact, so they convert exactly.
    {"extended 2^63-1000 to int64", kNumFloatExt, ExtendedBytes(9223372036854774808.0L), kNumInt64,
     BytesOf<int64>(9223372036854774808)},
    {"extended 2^64-1000 to uint64", kNumFloatExt, ExtendedBytes(18446744073709550616.0L),
     kNumUInt64, BytesOf<uint64>(18446744073709550616u)},
    {"extended 127.5 to int8", kNumFloatExt, ExtendedBytes(127.5L), kNumInt8, BytesOf<int8>(127)},
    {"extended 126.5 to int8", kNumFloatExt, ExtendedBytes(126.5L), kNumInt8, BytesOf<int8>(126)},
    // Integer to real.
    {"uint64 max to extended", kNumUInt64, BytesOf(~uint64{0}), kNumFloatExt,
     ExtendedBytes(18446744073709551615.0L)},
    {"int64 min to double", kNumInt64, BytesOf(std::numeric_limits<int64>::min()), kNumFloat64,
     BytesOf(-9223372036854775808.0)},
    {"uint32 max to single", kNumUInt32, BytesOf<uint32>(0xFFFFFFFF), kNumFloat32,
     BytesOf(4294967296.0f)},
    // Between real and complex types.
    {"0.1 to single", kNumFloat64, BytesOf(0.1), kNumFloat32, BytesOf(0.1f)},
    {"1e300 to single", kNumFloat64, BytesOf(1e300), kNumFloat32,
     BytesOf(std::numeric_limits<float>::infinity())},
    {"1.5 to complex double", kNumFloat64, BytesOf(1.5), kNumComplex128, ComplexBytes(1.5, 0.0)},
    {"complex 2.5+7i to int32", kNumComplex128, ComplexBytes(2.5, 7.0), kNumInt32,
     BytesOf<int32>(2)},
    {"complex 2.5+7i to double", kNumComplex128, ComplexBytes(2.5, 7.0), kNumFloat64, BytesOf(2.5)},
    {"complex single to complex extended", kNumComplex64, ComplexBytes(1.5f, -2.0f), kNumComplexExt,
     ComplexExtendedBytes(1.5L, -2.0L)},
    {"complex extended to complex single", kNumComplexExt, ComplexExtendedBytes(0.1L, 3.0L),
     kNumComplex64, ComplexBytes(0.1f, 3.0f)},
};

// Only the NumSize(dstType) leading bytes are compared, and the byte right after them must keep
// the 0xCD fill.
TEST(ConvertNum, ConvertsBetweenAllKinds) {
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.what);
    NumBytes out;
    out.fill(0xCD);
    ConvertNum(c.srcType, c.src.data(), c.dstType, out.data());
    const int32 size = NumSize(c.dstType);
    for (int32 i = 0; i < size; ++i) EXPECT_EQ(out[i], c.expected[i]) << "byte " << i;
    EXPECT_EQ(out[size], 0xCD) << "wrote past the target";
  }
}

// Only isnan is checked, so the NaN's exact bits after narrowing to single are left open.
TEST(ConvertNum, NaNStaysNaNInRealTargets) {
  float single = 0;
  ConvertNum(kNumFloat64, &kNaN, kNumFloat32, &single);
  EXPECT_TRUE(std::isnan(single));
}

// Each bad call must log one line and throw TerminateCalled. The target keeps -7, so the check
// happens before any write. A null source is fatal for an integer source type as well as a real
// one.
TEST(ConvertNum, NonNumericCodesAndNullPointersAreFatalAndWriteNothing) {
  struct Case {
    int32 srcType;
    bool nullSrc;
    int32 dstType;
    bool nullDst;
    const char* message;
  };
  const Case cases[] = {
      {0, false, kNumInt32, false, "ConvertNum called with non-numeric"},
      {kNumFloat64, false, 31, false, "ConvertNum called with non-numeric"},
      {kNumFloat64, true, kNumInt32, false, "ConvertNum called with Empty Data"},
      {kNumFloat64, false, kNumInt32, true, "ConvertNum called with Empty Data"},
      {kNumInt16, true, kNumInt32, false, "ConvertNum called with Empty Data"},
  };
  const double source = 42.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CapturedDebugOutput captured;
    int32 target = -7;
    EXPECT_THROW(ConvertNum(c.srcType, c.nullSrc ? nullptr : &source, c.dstType,
                            c.nullDst ? nullptr : &target),
                 TerminateCalled);
    EXPECT_EQ(target, -7);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_TRUE(EndsWith(captured.lines[0], std::string("): ") + c.message)) << captured.lines[0];
  }
}

// Reals read as in ConvertNum: 2.5 reads as 2, -1 reads as 0 in the unsigned readers, and NaN
// reads as the largest value. A complex value reads by its real part, so 7.6-3i gives 8. For
// integers each pair is fixed case by case: int64 0x100000005 keeps its low 32 bits, 5, in the
// 32-bit readers, and uint32 max reads as -1 through ReadNumAsInt32.
TEST(IntegerReaders, WidenByTypeAndConvertReals) {
  struct Case {
    const char* what;
    int32 type;
    NumBytes value;
    int32 asInt32;
    uint32 asUInt32;
    int64 asInt64;
    uint64 asUInt64;
  };
  const Case cases[] = {
      {"int8 -1", kNumInt8, BytesOf<int8>(-1), -1, 255, -1, 255},
      {"int16 -2", kNumInt16, BytesOf<int16>(-2), -2, 65534, -2, 65534},
      {"int32 -1", kNumInt32, BytesOf<int32>(-1), -1, 0xFFFFFFFF, -1, ~uint64{0}},
      {"uint8 255", kNumUInt8, BytesOf<uint8>(255), 255, 255, 255, 255},
      {"uint32 max", kNumUInt32, BytesOf<uint32>(0xFFFFFFFF), -1, 0xFFFFFFFF, 4294967295,
       4294967295},
      {"int64 2^32+5", kNumInt64, BytesOf<int64>(0x100000005), 5, 5, 0x100000005, 0x100000005},
      {"int64 -2", kNumInt64, BytesOf<int64>(-2), -2, 0xFFFFFFFE, -2, ~uint64{1}},
      {"double -1", kNumFloat64, BytesOf(-1.0), -1, 0, -1, 0},
      {"double 2.5", kNumFloat64, BytesOf(2.5), 2, 2, 2, 2},
      {"double NaN", kNumFloat64, BytesOf(kNaN), 2147483647, 0xFFFFFFFF,
       std::numeric_limits<int64>::max(), ~uint64{0}},
      {"complex 7.6-3i", kNumComplex128, ComplexBytes(7.6, -3.0), 8, 8, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadNumAsInt32(c.type, c.value.data()), c.asInt32);
    EXPECT_EQ(ReadNumAsUInt32(c.type, c.value.data()), c.asUInt32);
    EXPECT_EQ(ReadNumAsInt64(c.type, c.value.data()), c.asInt64);
    EXPECT_EQ(ReadNumAsUInt64(c.type, c.value.data()), c.asUInt64);
  }
}

// A null pointer reads as 0 for integer, real and complex types alike and logs nothing, whereas
// ConvertNum is fatal on null.
TEST(IntegerReaders, NullReadsZeroForEveryType) {
  CapturedDebugOutput captured;
  for (int32 type : {kNumInt8, kNumUInt64, kNumFloat64, kNumComplexExt}) {
    EXPECT_EQ(ReadNumAsInt32(type, nullptr), 0);
    EXPECT_EQ(ReadNumAsUInt32(type, nullptr), 0u);
    EXPECT_EQ(ReadNumAsInt64(type, nullptr), 0);
    EXPECT_EQ(ReadNumAsUInt64(type, nullptr), 0u);
  }
  EXPECT_TRUE(captured.lines.empty());
}

// Ties go to the even neighbour: 2.5 gives 2, 1.5 gives 2 and 4294967294.5 gives 4294967294.
// Negatives, -0 and -inf give 0, and NaN gives the maximum. 4294967295.5 would tie to the even
// 2^32, which does not fit, so it saturates to 4294967295.
TEST(RoundToUInt32, RoundsToEvenAndSaturates) {
  struct Case {
    double x;
    uint32 expected;
  };
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {2.4, 2},
      {0.5, 0},
      {1.5, 2},
      {0.49999999999999994, 0},  // x + 0.5 rounds up to 1 in double arithmetic
      {2147483648.5, 2147483648u},
      {4294967294.5, 4294967294u},
      {4294967295.0, 4294967295u},
      {4294967295.4, 4294967295u},
      {-0.1, 0},
      {-0.0, 0},
      {-3e9, 0},
      {-kInf, 0},
      {kNaN, 4294967295u},
      // At or beyond 2^32 the result saturates instead of wrapping around.
      {4294967295.5, 4294967295u},
      {4294967296.0, 4294967295u},
      {4294967297.0, 4294967295u},
      {1e20, 4294967295u},
      {kInf, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundToUInt32(c.x), c.expected);
  }
}

}  // namespace
