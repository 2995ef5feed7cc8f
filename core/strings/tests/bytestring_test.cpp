// Standard-library byte strings to and from PStr, and their ASCII case-insensitive order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "strings/bytestring.h"

namespace {

TEST(ByteString, ToAndFromPStr) {
  uint8 p[256];
  // 300 characters are cut to the 255 a PStr holds.
  std::string longText(300, 'q');
  ByteStringToPStr(longText, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 255), longText.substr(0, 255));

  // The zero byte inside is kept, so the length is 4, not 2.
  EXPECT_EQ(ByteStringToPStrSafe(std::string("ab\0c", 4), p), kNoErr);
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(ByteStringToPStrSafe("x", nullptr), kArgErr);

  std::string s = "old";
  PStrToByteString(p, s);
  EXPECT_EQ(s, std::string("ab\0c", 4));
  // A null PStr leaves the string empty.
  PStrToByteString(nullptr, s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(PStrToByteStringSafe(p, &s), kNoErr);
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(PStrToByteStringSafe(nullptr, &s), kArgErr);
  EXPECT_EQ(PStrToByteStringSafe(p, nullptr), kArgErr);
}

TEST(ByteString, RangeCaseCmpLowersOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int32 result;
  };
  // Results are signs only. For example, '[' against 'A' lowered to 'a' differs by 6 yet gives -1,
  // and 0xC4 against 0xE4 gives -1.
  const Case cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1}, {"ab", "abc", -1},
      {"abc", "AB", 1},  {"", "", 0},        {"[", "A", -1},    // A is lowered to a, above [
      {"\xC4", "\xE4", -1},  // Ä is not lowered here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(RangeCaseCmp(c.a, static_cast<int32>(std::strlen(c.a)), c.b,
                           static_cast<int32>(std::strlen(c.b))),
              c.result);
    // ByteStringCaseCmp must agree with RangeCaseCmp on every case.
    EXPECT_EQ(ByteStringCaseCmp(c.a, c.b), c.result);
  }
}

}  // namespace
