// C string functions: length, the unbounded copies, and the case-insensitive comparisons.
#include <gtest/gtest.h>

#include "strings/cstr.h"

namespace {

TEST(CStr, LengthCatAndCopy) {
  EXPECT_EQ(StrLen("hello"), 5);
  EXPECT_EQ(StrLen(""), 0);
  EXPECT_EQ(StrLen(nullptr), 0);
  char buffer[16] = "ab";
  EXPECT_EQ(StrCat(buffer, "cde"), 5);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(StrCpy(buffer, "xy"), buffer);
  EXPECT_STREQ(buffer, "xy");
}

TEST(CStr, CaseCmp) {
  struct Case {
    const char* a;
    const char* b;
    int32 result;
  };
  const Case cases[] = {
      {"Hello", "hELLO", 0},
      {"abc", "abd", 'c' - 'd'},
      {"abc", "ab", 'c'},   // the terminator counts as a character
      {"ab", "abc", -'c'},
      {"\xC4g", "\xE4G", 0},  // Ä and ä
      {"", "", 0},
      {nullptr, "", 0},
      {"a", nullptr, 'a'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrCaseCmp(c.a, c.b), c.result)
        << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
  }
}

TEST(CStr, NCaseCmp) {
  struct Case {
    const char* a;
    const char* b;
    int32 n;
    int32 result;
  };
  const Case cases[] = {
      {"abc", "ABD", 2, 0},
      {"abc", "ABD", 3, 'c' - 'd'},
      {"abc", "xyz", 0, 0},
      {"abc", "xyz", -4, 0},
      {"ab", "abc", 5, -'c'},  // a ends first: minus b's character there
      {"ab", "AB", 5, 0},      // both end together
      {"abc", "ab", 5, 1},     // b ends first
      {"\xC9t\xC9", "\xE9T\xE9", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.n);
    EXPECT_EQ(StrNCaseCmp(c.a, c.b, c.n), c.result);
    EXPECT_EQ(StrNCaseEqual(c.a, c.b, c.n), c.result == 0 ? 1 : 0);
  }
}

}  // namespace
