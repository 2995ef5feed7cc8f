// The locale's formats on POSIX systems, read as Windows pictures and turned back into
// strftime formats.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "time/timetext.h"
#include "coretypes/tests/wstring_testing.h"

namespace kv::hbq {
namespace {

TEST(TimeTextPosix, TheCLocalesFormatsComeBackWhole) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  EXPECT_EQ(U16(GetSystemDateFormat()), u"%m/%d/%y");
  EXPECT_EQ(U16(GetSystemTimeFormat()), u"%H:%M:%S");
  EXPECT_EQ(U16(GetDecimalSeparator()), u".");
}

}  // namespace
}  // namespace kv::hbq
