// NumToStr and its companions, and the saturating decimal reader, with round trips.
#include "format/numtostr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "diagnostics_testing.h"
#include "format/numtotext.h"
#include "numeric/numtypes.h"

namespace {

// Narrow calls print 32-bit two's-complement digits and wide calls print 64-bit ones. For example,
// -1 in base 16 is FFFFFFFF. In octal, 64 bits need 1 + 21×3 digits, giving
// "1777777777777777777777". Signed base 10 keeps the minus sign, while the unsigned variants
// reinterpret the bits.
TEST(NumToStr, DigitsInEachBase) {
  struct Case {
    int64 value;
    bool wide;
    bool isSigned;
    int32 base;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, true, 10, "0"},
      {-2147483647 - 1, false, true, 10, "-2147483648"},
      {-1, false, true, 16, "FFFFFFFF"},
      {-1, false, true, 2, "11111111111111111111111111111111"},
      {-1, false, false, 10, "4294967295"},
      {511, false, true, 8, "777"},
      {INT64_MIN, true, true, 10, "-9223372036854775808"},
      {-1, true, false, 10, "18446744073709551615"},
      {-1, true, true, 8, "1777777777777777777777"},
      {0xABCDEF, true, true, 16, "ABCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[80];
    // 9 is neither result, so the later check proves the function stored 1.
    uint8 ok = 9;
    // Truncates to 32 bits for the narrow calls; the wide cases ignore this value.
    const auto v32 = static_cast<int32>(c.value);
    const int32 n = c.wide ? (c.isSigned ? NumToStr64(c.value, buffer, 80, c.base, &ok)
                                         : NumToStr64Unsigned(static_cast<uint64>(c.value), buffer, 80, c.base, &ok))
                           : (c.isSigned ? NumToStr(v32, buffer, 80, c.base, &ok)
                                         : NumToStrUnsigned(static_cast<uint32>(v32), buffer, 80, c.base, &ok));
    EXPECT_EQ(std::string(buffer), c.expected);
    // The return value counts characters without the terminator.
    EXPECT_EQ(n, static_cast<int32>(std::strlen(c.expected)));
    EXPECT_EQ(ok, 1);
  }
}

TEST(NumToStr, ShortBuffersKeepTheLowDigitsAndSayWhy) {
  CapturedDebugOutput captured;
  char buffer[8];
  // The '#' fill shows any write past the stated size: byte 3 must stay '#'.
  std::memset(buffer, '#', sizeof buffer);
  // 12345 in 3 bytes keeps two digits and the terminator. The low digits "45" survive, and with no
  // ok pointer the shortfall is logged.
  EXPECT_EQ(NumToStr(12345, buffer, 3, 10), 2);
  EXPECT_STREQ(buffer, "45");
  EXPECT_EQ(buffer[3], '#');
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_NE(captured.lines[0].find("Incomplete conversion in NumToStr: buffer provided was not "
                                   "large enough to represent the number in base 10."),
            std::string::npos);
  uint8 ok = 1;
  // The digit fits but the sign does not. With an ok pointer the call clears ok; the same call
  // without one logs the sign message instead.
  EXPECT_EQ(NumToStr(-5, buffer, 2, 10, &ok), 1);
  EXPECT_STREQ(buffer, "5");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(NumToStr(-5, buffer, 2, 10), 1);
  EXPECT_NE(captured.lines.back().find("Unable to include sign in NumToStr: buffer too small."),
            std::string::npos);
  // One byte holds only the terminator, so nothing is converted and the minimum-size message is
  // logged.
  EXPECT_EQ(NumToStr(7, buffer, 1, 10), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_NE(captured.lines.back().find("NumToStr requires at least 2 bytes in the input buffer."),
            std::string::npos);
  ok = 1;
  // Base 3 yields no digits and clears ok.
  EXPECT_EQ(NumToStr(7, buffer, 8, 3, &ok), 0);
  EXPECT_EQ(ok, 0);
  const int32 wide = 0x12345678;
  // 0x12345678 needs 8 hex digits, but 8 bytes hold 7 and the terminator, so the top digit is
  // lost.
  EXPECT_EQ(NumToStrByType(&wide, buffer, 8, 16, true, kNumInt32), 7);
  EXPECT_STREQ(buffer, "2345678");
}

// Leading spaces and one sign are skipped, digits are read until a non-digit or the length ends,
// and the result is clamped to the type's range. The pointer moves past what was consumed. For
// example, "  +300" as Int8 gives 127 and moves 6. When no digit follows, as in "  -x", the
// pointer stays put and 0 is returned. UInt32 results come back as the int32 with the same bits,
// so the clamp at 4294967295 reads as -1. For UInt8, "-1" clamps to 0.
TEST(DecimalTextToInteger, SaturatesClampsAndMoves) {
  struct Case {
    const char* text;
    int32 type;
    int32 expected;
    int32 moved;
  };
  const Case cases[] = {
      {"  +300", kNumInt8, 127, 6},
      {"-300", kNumInt8, -128, 4},
      {"abc", kNumInt32, 0, 0},
      {"  -x", kNumInt32, 0, 0},
      {"-1", kNumUInt32, -1, 2},
      {"-1", kNumUInt8, 0, 2},
      {"70000", kNumUInt16, 65535, 5},
      {"2147483647", kNumInt32, INT32_MAX, 10},
      {"2147483648", kNumInt32, INT32_MAX, 10},
      {"-2147483648", kNumInt32, INT32_MIN, 11},
      {"-99999999999999999999x", kNumInt32, INT32_MIN, 21},
      {"4294967296", kNumUInt32, -1, 10},
      {"12 34", kNumInt32, 12, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    EXPECT_EQ(DecimalTextToInteger(&p, static_cast<int32>(std::strlen(c.text)), c.type), c.expected);
    EXPECT_EQ(p - c.text, c.moved);
  }
  // The length bounds the read.
  const char* p = "12345";
  // With a length of 3, only "123" is read from "12345".
  EXPECT_EQ(DecimalTextToInteger(&p, 3, kNumInt32), 123);
}

TEST(DecimalTextToInteger, RoundTripsWithNumToText) {
  // The fixed seed makes any failing value repeat from run to run.
  std::mt19937 random(7);
  const int32 types[] = {kNumInt8, kNumInt16, kNumInt32, kNumUInt8, kNumUInt16, kNumUInt32};
  for (int i = 0; i < 20000; ++i) {
    const int32 type = types[i % 6];
    const uint32 bits = random();
    uint8 value[4];
    std::memcpy(value, &bits, sizeof value);
    char text[32];
    // Code 64 writes plain decimal. The reader must consume exactly the n characters written.
    const int32 n = NumToText(value, type, 64, text, sizeof text, '.');
    const char* p = text;
    const int32 back = DecimalTextToInteger(&p, n, type);
    ASSERT_EQ(p, text + n) << text;
    uint8 again[4] = {};
    // Only the first NumSize(type) bytes are compared, since a narrower type occupies no more of
    // the four random bytes.
    std::memcpy(again, &back, static_cast<size_t>(NumSize(type)));
    ASSERT_EQ(std::memcmp(again, value, static_cast<size_t>(NumSize(type))), 0) << text;
  }
}

}  // namespace
