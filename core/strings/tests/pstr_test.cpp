// Pascal string functions and the lists of Pascal strings in a handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "strings/pstr.h"

namespace {

// A Pascal string built from text; at most 255 characters are meant to go in.
struct PStrBuf {
  // The bytes start zeroed, so a default buffer is the empty string and the bytes past the text
  // are 0.
  explicit PStrBuf(const std::string& text = "") {
    bytes[0] = static_cast<uint8>(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  PStr p() { return bytes; }
  std::string Text() const {
    return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
  }
  // 256 bytes hold the length byte plus up to 255 characters.
  uint8 bytes[256] = {};
};

// PStrSize counts the length byte, so "abc" gives 4 and null gives 0. PStrCat stops at 255: 200
// 'a' plus 200 'b' keeps only 55 'b', and a second cat on the full string still returns 255.
// PStrCopy returns the destination, and a null source leaves it empty.
TEST(PStr, SizeCatAndCopy) {
  PStrBuf abc("abc");
  EXPECT_EQ(PStrSize(abc.p()), 4);
  EXPECT_EQ(PStrSize(nullptr), 0);

  PStrBuf a(std::string(200, 'a'));
  PStrBuf b(std::string(200, 'b'));
  EXPECT_EQ(PStrCat(a.p(), b.p()), 255);
  EXPECT_EQ(a.Text(), std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_EQ(PStrCat(a.p(), b.p()), 255);

  PStrBuf copy("junk-junk");
  EXPECT_EQ(PStrCopy(copy.p(), abc.p()), copy.p());
  EXPECT_EQ(copy.Text(), "abc");
  PStrCopy(copy.p(), nullptr);
  EXPECT_EQ(copy.Text(), "");
}

TEST(PStr, CaseCmpAndEqual) {
  struct Case {
    const char* a;
    const char* b;
    int32 result;
  };
  // The result is the difference of the first folded bytes that differ, otherwise the difference
  // in length, so "ab" against "abcd" gives -2. Å and å fold to the same letter.
  const Case cases[] = {
      {"abc", "ABC", 0},  {"abc", "ABD", 'c' - 'd'}, {"ab", "abcd", -2},
      {"abcd", "AB", 2},  {"", "", 0},               {"\xC5se", "\xE5SE", 0},
  };
  for (const Case& c : cases) {
    PStrBuf a(c.a), b(c.b);
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(PStrCaseCmp(a.p(), b.p()), c.result);
    EXPECT_EQ(PStrCaseEqual(a.p(), b.p()), c.result == 0 ? 1 : 0);
  }
  PStrBuf same("Same");
  EXPECT_EQ(PStrCaseCmp(same.p(), same.p()), 0);
  // A null string compares equal to an empty one.
  EXPECT_EQ(PStrCaseCmp(nullptr, PStrBuf("").p()), 0);
}

TEST(PStr, ConversionsToAndFromCAndLStr) {
  PStrBuf p("text");
  char c[256];
  EXPECT_EQ(PStrToCStr(p.p(), c), 4);
  EXPECT_STREQ(c, "text");

  std::string longText(300, 'x');
  longText[254] = 'y';
  PStrBuf out;
  // The 300-character text is cut to 255. The 'y' at index 254 shows that the last kept character
  // is the 255th, and a null source gives 0.
  EXPECT_EQ(CToPStr(longText.c_str(), out.p()), 255);
  EXPECT_EQ(out.Text(), longText.substr(0, 255));
  EXPECT_EQ(CToPStr(nullptr, out.p()), 0);

  // Aligned to 4 so the count field can be written through the LStrPtr. The 0xEE filler shows
  // which bytes PStrToLStrBlock actually wrote.
  alignas(4) uint8 block[4 + 255];
  std::memset(block, 0xEE, sizeof block);
  auto* lstr = reinterpret_cast<LStrPtr>(block);
  EXPECT_EQ(PStrToLStrBlock(p.p(), lstr), 4);
  EXPECT_EQ(lstr->cnt, 4);
  EXPECT_EQ(std::memcmp(block + 4, "text", 4), 0);
  EXPECT_EQ(PStrToLStrBlock(nullptr, lstr), 0);
  EXPECT_EQ(lstr->cnt, 0);
}

// A list {int32 count; PStr...} in a plain buffer reached through a master pointer.
class PStrList {
 public:
  // Same layout as the handle list, but master_ points into the vector, so handle() gives a
  // UHandle that needs no memory manager. bytes_ must not grow after master_ is taken.
  explicit PStrList(const std::vector<std::string>& items) {
    int32 count = static_cast<int32>(items.size());
    bytes_.resize(sizeof count);
    std::memcpy(bytes_.data(), &count, sizeof count);
    for (const std::string& item : items) {
      bytes_.push_back(static_cast<uint8>(item.size()));
      bytes_.insert(bytes_.end(), item.begin(), item.end());
    }
    master_ = bytes_.data();
  }
  UHandle handle() { return &master_; }

 private:
  std::vector<uint8> bytes_;
  UPtr master_;
};

std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The index is clamped: anything past the last item gives "third", and -1 gives "first". The empty
// item at 1 is still a valid PStr.
TEST(PStrListItem, ClampsTheIndexIntoTheList) {
  PStrList list({"first", "", "third"});
  const std::pair<int32, const char*> cases[] = {
      {0, "first"}, {1, ""}, {2, "third"}, {3, "third"}, {1000, "third"}, {-1, "first"},
  };
  for (auto [index, text] : cases) {
    PStr item = PStrListItem(list.handle(), index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Text(item), text) << index;
  }
}

// With a count of 0 there is nothing to clamp to, so every index gives null.
TEST(PStrListItem, EmptyListHasNoItem) {
  PStrList list({});
  EXPECT_EQ(PStrListItem(list.handle(), 0), nullptr);
  EXPECT_EQ(PStrListItem(list.handle(), -1), nullptr);
}

// Both a null handle and a handle whose master pointer is null end in termination, and the test
// counts two.
TEST(PStrListItem, MissingHandleIsFatal) {
  CapturedDebugOutput captured;
  EXPECT_THROW(PStrListItem(nullptr, 0), TerminateCalled);
  UPtr noData = nullptr;
  EXPECT_THROW(PStrListItem(&noData, 0), TerminateCalled);
  EXPECT_EQ(captured.terminations, 2);
}

}  // namespace
