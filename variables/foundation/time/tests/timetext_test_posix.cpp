// The locale's formats on POSIX systems, read as Windows pictures and turned back into
// strftime formats.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "time/timetext.h"

namespace kv::hbq {
namespace {

std::u16string U16(const WString& text) { return std::u16string(text.c_str(), text.length()); }

TEST(TimeTextPosix, TheCLocalesFormatsComeBackWhole) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  EXPECT_EQ(U16(GetSystemDateFormat()), u"%m/%d/%y");
  EXPECT_EQ(U16(GetSystemTimeFormat()), u"%H:%M:%S");
  EXPECT_EQ(U16(GetDecimalSeparator()), u".");
}

}  // namespace
}  // namespace kv::hbq
