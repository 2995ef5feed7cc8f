// LStrOutput: appending formatted text to a host string in a handle.
#include "format/lstroutput.h"

#include <gtest/gtest.h>

#include <string>

#include "memory/memory.h"
#include "strings/lstr.h"

namespace {

std::string Text(LStrOutput& out) {
  LStrHandle h = out.Handle();
  return std::string(LStrChars(h), static_cast<size_t>(LStrLength(h)));
}

TEST(LStrOutput, AppendsEachPrintf) {
  LStrOutput out(1);
  EXPECT_EQ(LStrLength(out.Handle()), 0);
  EXPECT_EQ(out.Open(0), kNoErr);
  EXPECT_EQ(out.Printf("%s=%d", "count", 3), 0);
  EXPECT_EQ(out.Printf("\\n%5.1f|", 2.25), 0);
  const std::string big(500, 'z');
  out.Printf("%s", big.c_str());
  out.Flush();
  EXPECT_EQ(Text(out), "count=3\r\n  2.2|" + big);
  // The handle grows to exactly the count and the text.
  EXPECT_EQ(DSHandleByteSize(reinterpret_cast<DSHandle>(out.Handle())), 4u + 15u + 500u);
}

TEST(LStrOutput, DisabledOutputDropsWhatItIsGiven) {
  LStrOutput out(0);
  ASSERT_NE(out.Handle(), nullptr);
  out.Printf("dropped %d", 1);
  EXPECT_EQ(LStrLength(out.Handle()), 0);
}

}  // namespace
