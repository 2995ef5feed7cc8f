// Storing through extended precision with its rounding and saturation, and the portable form.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "numeric/numtypes.h"
#include "numeric_testing.h"

namespace {

// Quiet NaN and infinity of the extended type, used both as store inputs and as round-trip values
// below.
constexpr Extended kExtNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kExtInf = std::numeric_limits<Extended>::infinity();

// Each case stores one extended value under a type code. It checks the returned int exactly, then
// the stored bytes. Rounding is to nearest with ties to even, so 2.5 stores 2 and 3.5 stores 4.
// Out-of-range values saturate, so 127.6 stores 127 in an int8 and 2^64 stores all ones in a
// uint64. A NaN stores the type's largest value.
TEST(StoreExtended, RoundsSaturatesAndReportsClamping) {
  struct Case {
    const char* what;
    int32 type;
    Extended value;
    NumBytes expected;
    int32 result;
  };
  // LDBL_TRUE_MIN, the smallest positive subnormal, rounds to 0. -0 stores as plain zero in a
  // uint64. 1e4000 is beyond double, so it stores the same bytes as infinity, HUGE_VAL.
  const Case cases[] = {
      {"127.4 as int8", kNumInt8, 127.4L, BytesOf<int8>(127), 1},
      {"127.6 as int8", kNumInt8, 127.6L, BytesOf<int8>(127), 1},
      {"-128.6 as int8", kNumInt8, -128.6L, BytesOf<int8>(-128), 1},
      {"NaN as int8", kNumInt8, kExtNaN, BytesOf<int8>(127), 1},
      {"2.5 as int32", kNumInt32, 2.5L, BytesOf<int32>(2), 1},
      {"3.5 as int32", kNumInt32, 3.5L, BytesOf<int32>(4), 1},
      {"tiny as int32", kNumInt32, LDBL_TRUE_MIN, BytesOf<int32>(0), 1},
      {"300 as uint8", kNumUInt8, 300.0L, BytesOf<uint8>(255), 0},
      {"-1 as uint8", kNumUInt8, -1.0L, BytesOf<uint8>(0), 0},
      {"254.6 as uint8", kNumUInt8, 254.6L, BytesOf<uint8>(255), 1},
      {"NaN as uint16", kNumUInt16, kExtNaN, BytesOf<uint16>(65535), 0},
      {"-1 as uint32", kNumUInt32, -1.0L, BytesOf<uint32>(0), 1},
      {"2^63 as uint64", kNumUInt64, 9223372036854775808.0L, BytesOf(uint64{1} << 63), 1},
      {"2^64 as uint64", kNumUInt64, 18446744073709551616.0L, BytesOf(~uint64{0}), 1},
      {"2^64-1 as uint64", kNumUInt64, 18446744073709551615.0L, BytesOf(~uint64{0}), 1},
      {"-0 as uint64", kNumUInt64, -0.0L, BytesOf(uint64{0}), 0},
      {"2^63-1 as int64", kNumInt64, 9223372036854775807.0L,
       BytesOf(std::numeric_limits<int64>::max()), 1},
      {"2^63-0.5 as int64", kNumInt64, 9223372036854775807.5L,
       BytesOf(std::numeric_limits<int64>::max()), 1},
      {"-2^63-1 as int64", kNumInt64, -9223372036854775809.0L,
       BytesOf(std::numeric_limits<int64>::min()), 1},
      {"1e4000 as double", kNumFloat64, 1e4000L, BytesOf(HUGE_VAL), 0},
      {"inf as double", kNumFloat64, kExtInf, BytesOf(HUGE_VAL), 1},
      {"-inf as single", kNumFloat32, -kExtInf, BytesOf(-HUGE_VALF), 1},
      {"1/3 as extended", kNumFloatExt, 1.0L / 3, ExtendedBytes(1.0L / 3), 1},
  };
  // The output starts as 0xCD, so the byte just past NumSize(type) must still hold 0xCD if the
  // store kept to its size. NumBytes has 24 bytes, so that index stays in range even for a 20-byte
  // target.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NumBytes out;
    out.fill(0xCD);
    // Only the first part is set from the case; the second is zero, as for a real number.
    EXPECT_EQ(StoreExtended(c.type, ExtendedValue{c.value, 0}, out.data()), c.result);
    const int32 size = NumSize(c.type);
    for (int32 i = 0; i < size; ++i) EXPECT_EQ(out[i], c.expected[i]) << "byte " << i;
    EXPECT_EQ(out[size], 0xCD);
  }
}

// 18446744073709551615 has 64 significant bits, so it compares equal only if the load keeps every
// bit instead of rounding to 2^64.
TEST(LoadExtended, IntegersLoadExactly) {
  const uint64 allOnes = ~uint64{0};
  EXPECT_EQ(LoadExtended(kNumUInt64, &allOnes).re, 18446744073709551615.0L);
  const int64 lowest = std::numeric_limits<int64>::min();
  EXPECT_EQ(LoadExtended(kNumInt64, &lowest).re, -9223372036854775808.0L);
  const int8 minusOne = -1;
  EXPECT_EQ(LoadExtended(kNumInt8, &minusOne).re, -1.0L);
  const uint16 big = 65535;
  EXPECT_EQ(LoadExtended(kNumUInt16, &big).re, 65535.0L);
  // For a complex source both floats load: the first into re, the second into im.
  const NumBytes complex = ComplexBytes(1.5f, -2.0f);
  const ExtendedValue loaded = LoadExtended(kNumComplex64, complex.data());
  EXPECT_EQ(loaded.re, 1.5L);
  EXPECT_EQ(loaded.im, -2.0L);
}

// A thread that a host made with CreateThread starts with this x87 control word: round to
// nearest, all exceptions masked, but 53-bit precision.
constexpr uint16 kDoublePrecisionControlWord = 0x27F;

// The conversions run on a separate thread whose x87 control word is set to 53-bit precision. The
// control word is per thread, so the test's own thread keeps its setting, and the results are
// checked only after join.
TEST(LoadExtended, IntegersLoadExactlyWhateverThePrecisionControl) {
  struct Case {
    const char* what;
    int32 srcType;
    uint64 bits;
    int32 dstType;
    NumBytes expected;
  };
  constexpr uint64 k2p63 = uint64{1} << 63;
  // 2^63+1 and 2^64-1 need 64 significant bits, more than 53. For the single case the float step
  // at 2^63 is 2^40. Rounding once, 2^63+2^39+1 lies just above halfway and goes up to 2^63+2^40 =
  // 9223373136366403584. Rounding first to 53 bits gives the exact tie 2^63+2^39, which then goes
  // to the even 2^63. The last case reads the bits 2^63+1 as int64, that is -2^63+1.
  const Case cases[] = {
      {"2^63+1 as extended", kNumUInt64, k2p63 + 1, kNumFloatExt,
       ExtendedBytes(9223372036854775809.0L)},
      {"2^64-1 as extended", kNumUInt64, ~uint64{0}, kNumFloatExt,
       ExtendedBytes(18446744073709551615.0L)},
      {"2^63+2^39+1 as single, rounded once", kNumUInt64, k2p63 + (uint64{1} << 39) + 1,
       kNumFloat32, BytesOf(9223373136366403584.0f)},
      {"-2^63+1 as extended", kNumInt64, k2p63 + 1, kNumFloatExt,
       ExtendedBytes(-9223372036854775807.0L)},
  };
  constexpr size_t kCount = sizeof cases / sizeof cases[0];
  NumBytes out[kCount];
  std::thread([&] {
    uint16 controlWord = kDoublePrecisionControlWord;
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
    for (size_t i = 0; i < kCount; ++i) {
      out[i].fill(0xCD);
      // The source is the raw 64-bit pattern, so the same bits serve as uint64 or int64 depending
      // on srcType.
      ConvertNum(cases[i].srcType, &cases[i].bits, cases[i].dstType, out[i].data());
    }
  }).join();
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(cases[i].what);
    const int32 size = NumSize(cases[i].dstType);
    for (int32 b = 0; b < size; ++b) EXPECT_EQ(out[i][b], cases[i].expected[b]) << "byte " << b;
  }
}

// The portable form puts the sign and exponent big-endian in the first two bytes and stores no
// leading integer bit, so 1.0 gives 3F FF and then zeros. -2.5 is -1.25 × 2^1: the sign bit and
// exponent 0x3FFF+1 give C0 00, and the fraction .01 in binary gives 0x40.
TEST(PortableExtended, OneHasTheDocumentedForm) {
  uint8 extended[kExtendedBytes];
  WriteExtended(1.0L, extended);
  uint8 portable[kPortableExtendedBytes];
  // Filled with 0xCD so the zero bytes the expected array requires must be written by
  // ExtendedToPortable.
  std::memset(portable, 0xCD, sizeof portable);
  ExtendedToPortable(extended, portable);
  const uint8 expected[kPortableExtendedBytes] = {0x3F, 0xFF};
  EXPECT_EQ(0, std::memcmp(portable, expected, sizeof portable));

  const uint8 minus2_5[kPortableExtendedBytes] = {0xC0, 0x00, 0x40};
  uint8 back[kExtendedBytes];
  PortableToExtended(minus2_5, back);
  EXPECT_EQ(ReadExtended(back), -2.5L);
}

TEST(PortableExtended, RoundTripKeepsEveryBit) {
  const Extended values[] = {0.0L,
                             -0.0L,
                             1.0L,
                             -2.5L,
                             3.14159265358979323846264338327950288L,
                             LDBL_TRUE_MIN,
                             LDBL_MIN,
                             LDBL_MAX,
                             -LDBL_MAX,
                             kExtInf,
                             -kExtInf,
                             kExtNaN,
                             18446744073709551615.0L};
  for (Extended v : values) {
    SCOPED_TRACE(static_cast<double>(v));
    uint8 extended[kExtendedBytes];
    WriteExtended(v, extended);
    uint8 portable[kPortableExtendedBytes];
    ExtendedToPortable(extended, portable);
    // For every value, including 2^64-1 with all 64 bits set, the portable bytes past the first
    // kExtendedBytes must be zero.
    for (int i = kExtendedBytes; i < kPortableExtendedBytes; ++i) EXPECT_EQ(portable[i], 0);
    uint8 back[kExtendedBytes];
    PortableToExtended(portable, back);
    // Bytes are compared rather than values, because a NaN never equals itself and -0 compares
    // equal to 0.
    EXPECT_EQ(0, std::memcmp(extended, back, kExtendedBytes));
  }
}

// A quiet NaN with a payload keeps it through the portable form.
TEST(PortableExtended, NaNPayloadSurvives) {
  // The round trip is checked byte for byte, because an isnan check alone would still pass if the
  // payload bytes changed.
  const uint8 portable[kPortableExtendedBytes] = {0x7F, 0xFF, 0xC0, 0x00, 0x00,
                                                  0x00, 0x00, 0x00, 0x12, 0x34};
  uint8 extended[kExtendedBytes];
  PortableToExtended(portable, extended);
  EXPECT_TRUE(std::isnan(ReadExtended(extended)));
  uint8 again[kPortableExtendedBytes];
  ExtendedToPortable(extended, again);
  EXPECT_EQ(0, std::memcmp(portable, again, sizeof again));
}

}  // namespace
