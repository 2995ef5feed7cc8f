// StringBase: blocks, growth and assignment rules, position checks, searches, comparisons
// and conversions between the widths.
#include "coretypes/stringbase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "coretypes/codepage.h"
#include "coretypes/tests/taskmem_faults.h"
#include "exceptions/exceptions.h"

namespace kv::hbq {
namespace {

using exception::InvalidLocale;
using exception::OutOfRange;
using exception::OutOfRange2;
constexpr std::size_t npos = String::npos;

String Repeat(char c, std::size_t n) { return String(n, c); }

// Each way of reaching an empty string must still answer a readable terminator from c_str(), never
// nullptr. This covers default construction, construction from null text, and erasing everything.
TEST(StringBase, EveryEmptyStringOwnsATerminatedBlock) {
  String erased("abc");
  erased.erase(0);
  WString wideErased(u"xy");
  wideErased.erase(0, npos);
  const char* nullText = nullptr;
  for (const String* s : {new String(), new String(nullText), &erased}) {
    ASSERT_NE(s->c_str(), nullptr);
    EXPECT_EQ(s->c_str()[0], '\0');
    EXPECT_TRUE(s->empty());
    if (s != &erased) delete s;
  }
  ASSERT_NE(wideErased.c_str(), nullptr);
  EXPECT_EQ(wideErased.c_str()[0], u'\0');
}

// Counted construction keeps embedded zero characters. Construction, copies and concatenation all
// allocate exactly the length, 3 and 5 here.
TEST(StringBase, ConstructionAllocatesExactlyAndKeepsZeroCharacters) {
  const char text[] = {'a', '\0', 'b'};
  String counted(text, 3);
  EXPECT_EQ(counted.length(), 3u);
  EXPECT_EQ(counted.capacity(), 3u);
  EXPECT_EQ(counted.view(), std::string_view(text, 3));
  EXPECT_EQ(*counted.end(), '\0');
  String copy(counted);
  EXPECT_EQ(copy.capacity(), 3u);
  EXPECT_EQ(copy.view(), counted.view());
  String joined = String("ab") + String("cde");
  EXPECT_EQ(joined.view(), "abcde");
  EXPECT_EQ(joined.capacity(), 5u);
  EXPECT_EQ(String(4, 'z').view(), "zzzz");
}

// Appending one character to an empty string gives capacity 2. Growing to length 3 gives 6. The
// two characters "yz" then bring the length to 5, which fits in 6, so there is no growth. A count
// of 5 from offset 1 of "xyz" is cut to the 2 characters that remain.
TEST(StringBase, AppendsGrowToTwiceTheNeedPlusOne) {
  String s;
  s.append(1, 'a');
  EXPECT_EQ(s.capacity(), 2u);
  s.append("bc");
  EXPECT_EQ(s.capacity(), 6u);
  EXPECT_EQ(s.view(), "abc");
  s.append(String("xyz"), 1, 5);
  EXPECT_EQ(s.view(), "abcyz");
  EXPECT_EQ(s.capacity(), 6u);
}

// The block is replaced when the source is longer than the capacity or shorter than half of it. 10
// into 30 shrinks to 10, 10 into 20 keeps 20 (exactly half), 10 into 21 shrinks, and 10 into 5
// grows to exactly 10.
TEST(StringBase, AssignmentResizesOnlyWhenTooSmallOrMoreThanHalfEmpty) {
  struct Case {
    std::size_t targetLength;
    std::size_t sourceLength;
    std::size_t capacityAfter;
  };
  const Case cases[] = {{30, 10, 10}, {20, 10, 20}, {21, 10, 10}, {5, 10, 10}, {10, 0, 0}};
  for (const Case& c : cases) {
    String target = Repeat('t', c.targetLength);
    String source = Repeat('s', c.sourceLength);
    target = source;
    EXPECT_EQ(target.capacity(), c.capacityAfter) << c.targetLength << " <- " << c.sourceLength;
    EXPECT_EQ(target.view(), source.view());
  }
}

// The ten characters read from the string's own 40-character block are less than half of it, so
// the block is replaced. The text has to be copied before the old block goes. Assigning the string
// to itself keeps the same block.
TEST(StringBase, AssigningTextFromItsOwnBlockCopiesItFirst) {
  String s = Repeat('a', 30) + String("0123456789");
  s = s.c_str() + 30;  // the block shrinks to fit the ten characters it is reading
  EXPECT_EQ(s.view(), "0123456789");
  EXPECT_EQ(s.capacity(), 10u);
  const char* before = s.c_str();
  s = s;
  EXPECT_EQ(s.c_str(), before);
}

// Each append reads from the block it may grow. On "abcabc", offset 4 with npos takes "bc".
TEST(StringBase, AStringMayAppendItself) {
  String s("abc");
  s.append(s);
  EXPECT_EQ(s.view(), "abcabc");
  s.append(s, 4, npos);
  EXPECT_EQ(s.view(), "abcabcbc");
  s.append(s.c_str());
  EXPECT_EQ(s.view(), "abcabcbcabcabcbc");
}

// Each call catches as OutOfRange, yet the exception is an OutOfRange2 that carries the raising
// file and line. A position equal to the length (3) is allowed and yields an empty string.
TEST(StringBase, PositionsPastTheEndRaiseOutOfRange2) {
  const String text("abc");
  const std::function<void()> past[] = {
      [&] { String(text, 4, 1); },
      [&] { text.substr(4); },
      [&] { String(text).erase(4); },
      [&] { String("x").append(text, 4, 1); },
  };
  for (const auto& call : past) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const OutOfRange& e) {
      EXPECT_STREQ(e.what(), "Out of range: String offset out of range");
      EXPECT_EQ(e.code(), static_cast<std::int32_t>(0x8ABC7007));
      EXPECT_NE(dynamic_cast<const OutOfRange2*>(&e), nullptr);
      EXPECT_NE(e.file(), nullptr);
      EXPECT_GT(e.line(), 0u);
    }
  }
  EXPECT_TRUE(String(text, 3, 1).empty());
  EXPECT_TRUE(text.substr(3).empty());
  EXPECT_EQ(text.substr(1, npos).view(), "bc");
  EXPECT_EQ(String(text, 1, 1).view(), "b");
}

// Erasing 9 of 12 characters leaves 3, under half the capacity of 12, so the block shrinks to 3.
// Erasing one of 6 leaves 5, so capacity 6 is kept.
TEST(StringBase, EraseMovesTheRestAndShrinksAnEmptiedBlock) {
  String s = Repeat('a', 10) + String("bc");
  s.erase(1, 9);
  EXPECT_EQ(s.view(), "abc");
  EXPECT_EQ(s.capacity(), 3u);
  String kept("abcdef");
  kept.erase(5);
  EXPECT_EQ(kept.view(), "abcde");
  EXPECT_EQ(kept.capacity(), 6u);
}

// A start at the length finds nothing, and an rfind start past the end is clamped. An empty needle
// is found at its start, or at the length (6) when the start is 100. A needle longer than the text
// gives npos.
TEST(StringBase, Searches) {
  const String s("abcabc");
  const WString w(u"abcabc");
  struct Case {
    std::size_t found;
    std::size_t expected;
  };
  const Case cases[] = {
      {s.find('b'), 1},          {s.find('b', 2), 4},         {s.find('b', 6), npos},
      {s.find('z'), npos},       {s.rfind('a'), 3},           {s.rfind('a', 2), 0},
      {String().rfind('a'), npos}, {s.rfind('c', 100), 5},
      {w.rfind(WString(u"bc")), 4}, {w.rfind(WString(u"bc"), 3), 1},
      {w.rfind(WString(u"abcabcx")), npos}, {w.rfind(WString(), 2), 2},
      {w.rfind(WString(), 100), 6}, {w.rfind(WString(u"x")), npos},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
  }
}

// compare answers -1, 0 or 1 ignoring case, in narrow and wide strings alike. compare_ordinal
// compares unsigned code units, so 'A' sorts before 'a' and the byte 0xE9 sorts after 'z'.
TEST(StringBase, ComparisonsIgnoreCaseExceptTheOrdinalOne) {
  EXPECT_LT(String("ab").compare_ordinal(String("abc")), 0);
  EXPECT_GT(String("abc").compare_ordinal(String("ab")), 0);
  EXPECT_GT(String("\xe9").compare_ordinal(String("z")), 0);  // bytes are unsigned
  EXPECT_LT(String("ABC").compare_ordinal(String("abc")), 0);
  EXPECT_EQ(String("ABC").compare(String("abc")), 0);
  EXPECT_EQ(String("apple").compare(String("Banana")), -1);
  EXPECT_EQ(String("b").compare(String("A")), 1);
  EXPECT_EQ(String("ab").compare(String("abc")), -1);
  EXPECT_TRUE(WString(u"LocalHost") == WString(u"localhost"));
  EXPECT_TRUE(WString(u"\u00c9t\u00c9") == WString(u"\u00e9T\u00e9"));
  EXPECT_TRUE(WString(u"a") != WString(u"b"));
  EXPECT_TRUE(WString(u"Apple") < WString(u"banana"));
}

// Narrow text widens and narrows back through the ANSI code page. A character the page lacks
// becomes '?', and null narrow text gives an empty wide string.
TEST(StringBase, WidthsConvertThroughTheAnsiCodePage) {
  WString wide("caf\xe9 \x80");
  EXPECT_EQ(wide.view(), std::u16string_view(u"caf\u00e9 \u20ac"));
  String narrow(wide);
  EXPECT_EQ(narrow.view(), "caf\xe9 \x80");
  EXPECT_EQ(String(u"\u4e00").view(), "?");  // not in the code page
  const char* nullText = nullptr;
  EXPECT_TRUE(WString(nullText).empty());
  WString assigned(u"old");
  assigned = "new";
  EXPECT_EQ(assigned.view(), std::u16string_view(u"new"));
}

// Code page names must match exactly, case included: "US-ASCII" and "cp932" are accepted, while
// "us-ascii", "CP932", "utf-8" and "1252" raise InvalidLocale.
TEST(StringBase, CodePagesAreNamedExactly) {
  EXPECT_EQ(GetCodePageID(""), 0u);
  EXPECT_EQ(GetCodePageID("US-ASCII"), 20127u);
  EXPECT_EQ(GetCodePageID("cp932"), 932u);
  for (const char* name : {"us-ascii", "CP932", "utf-8", "1252"}) {
    EXPECT_THROW(GetCodePageID(name), InvalidLocale) << name;
  }
  const char hiragana[] = "\x82\xa0";
  // The two bytes convert through cp932 and back to the same two bytes.
  WString wide = AnsiToWide(hiragana, hiragana + 2, "cp932");
  EXPECT_EQ(wide.view(), std::u16string_view(u"\u3042"));
  EXPECT_EQ(WideToAnsi(wide.c_str(), wide.end(), "cp932").view(), hiragana);
  const char16_t plain[] = u"ok";
  EXPECT_EQ(WideToAnsi(plain, plain + 2, "US-ASCII").view(), "ok");
  EXPECT_THROW(WideToAnsi(plain, plain + 2, "us-ascii"), InvalidLocale);
}

// kMax characters leave no room for the terminator, and kMax / 2 wide characters overflow when
// counted in bytes. The failed append must leave "abc" untouched.
TEST(StringBase, SizesThatOverflowRaiseBadAllocation) {
  // Opaque to the optimiser, which would otherwise warn about the fills these never reach.
  volatile std::size_t max = std::numeric_limits<std::size_t>::max();
  const std::size_t kMax = max;
  EXPECT_THROW(String(kMax, 'a'), std::bad_alloc);
  EXPECT_THROW(WString(kMax / 2, u'a'), std::bad_alloc);
  String s("abc");
  EXPECT_THROW(s.append(kMax - 1, 'x'), std::bad_alloc);
  EXPECT_EQ(s.view(), "abc");
}

// FailAbove(8) refuses the doubled block for seven characters but admits the exact one. The next
// append and the nine-character assignment find no block that fits, so both raise and the string
// stays as it was.
TEST(StringBase, AFailedAllocationLeavesTheStringAsItWas) {
  String s("abcd");
  const String nine("123456789");
  {
    testing::TaskMemFaults faults;
    faults.FailAbove(8);
    // The doubled block is refused, the exact one fits.
    s.append("efg");
    EXPECT_EQ(s.view(), "abcdefg");
    EXPECT_EQ(s.capacity(), 7u);
    try {
      s.append("hi");
      ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
      EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_THROW(s = nine, std::bad_alloc);
  }
  EXPECT_EQ(s.view(), "abcdefg");
  EXPECT_EQ(s.capacity(), 7u);
}

}  // namespace
}  // namespace kv::hbq
