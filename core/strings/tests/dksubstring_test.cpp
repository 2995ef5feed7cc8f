// DKSubString over fixed pieces, PStr buffers and C buffers: resizing, editing, comparing,
// copying out and printing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "diagnostics_testing.h"
#include "memory/memory_testing.h"
#include "strings/dksubstring.h"
#include "strings_memory_testing.h"

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

// A view over a C buffer of the given capacity holding text, with guard bytes behind it.
class CBuffer {
 public:
  // Every one of the 128 bytes is first set to '#', then the text and its terminator are copied
  // in. The bytes from capacity_ onward stay as guards for GuardIntact.
  explicit CBuffer(const std::string& text, int32 capacity = 64)
      : capacity_(capacity), length_(static_cast<int32>(text.size())) {
    std::memset(bytes_, '#', sizeof bytes_);
    std::memcpy(bytes_, text.c_str(), text.size() + 1);
  }
  DKSubString& view() { return view_; }
  // Whether nothing was written behind the capacity.
  bool GuardIntact() const {
    // With a capacity of 8, this checks bytes 8 through 127.
    for (size_t i = static_cast<size_t>(capacity_); i < sizeof bytes_; ++i) {
      if (bytes_[i] != '#') return false;
    }
    return true;
  }

 private:
  int32 capacity_;
  int32 length_;
  char bytes_[128];
  // It is declared after capacity_, length_ and bytes_, so those are set up before OverCBuffer
  // receives them.
  DKSubString view_ = DKSubString::OverCBuffer(bytes_, length_, capacity_);
};

// Passes false as the last argument. The AppendsOrReplaces test shows that this makes the output
// replace the text instead of being appended to it.
MgErr PrintfReplacing(DKSubString* view, const char* format, ...) {
  va_list args;
  va_start(args, format);
  MgErr err = DKSubStringVPrintf(view, format, args, false);
  va_end(args);
  return err;
}

// These classes refuse any resize, even one to the current length of 3, and leave the bytes
// untouched.
TEST(DKSubStringResize, FixedKindsRefuseEveryResize) {
  char bytes[] = "abc";
  for (int32 storageClass : {1, 2, 3, 7}) {
    DKSubString view = DKSubString::WithClass(bytes, 3, storageClass);
    EXPECT_EQ(view.Resize(2), kArgErr) << storageClass;
    EXPECT_EQ(view.Resize(3), kArgErr) << storageClass;
    EXPECT_EQ(ViewText(view), "abc");
  }
}

// Class 99 is not known. Resize and Append both fail with kArgErr and each logs a line naming the
// class, so two matching lines appear and Append's failure is reported as Resize's.
TEST(DKSubStringResize, UnknownClassFailsAndReports) {
  CapturedDebugOutput captured;
  char bytes[8] = "abc";
  DKSubString view = DKSubString::WithClass(bytes, 3, 99);
  EXPECT_EQ(view.Resize(5), kArgErr);
  EXPECT_EQ(view.Append("de"), kArgErr);
  EXPECT_EQ(ViewText(view), "abc");
  EXPECT_STREQ(bytes, "abc");
  EXPECT_THAT(captured.lines, ElementsAre(EndsWith("DKSubString::Resize: Unknown m_class (99)"),
                                          EndsWith("DKSubString::Resize: Unknown m_class (99)")));
}

// A 256-byte PStr buffer holds the length byte, up to 254 characters and a terminator at p[255].
// So 255 is refused, and 254 sets p[0] to 254 and writes p[255] as 0. The three-byte memcmp after
// Set also checks the terminator that follows "xy".
TEST(DKSubStringResize, PStrBufferHoldsAtMost254AndATerminator) {
  uint8 p[256] = {3, 'a', 'b', 'c'};
  DKSubString view = DKSubString::OverPStrBuffer(p);
  EXPECT_EQ(ViewText(view), "abc");
  EXPECT_EQ(view.Resize(255), kArgErr);
  EXPECT_EQ(p[0], 3);
  ASSERT_EQ(view.Resize(254), kNoErr);
  EXPECT_EQ(p[0], 254);
  EXPECT_EQ(p[255], 0);
  EXPECT_EQ(view.Set("xy"), kNoErr);
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(std::memcmp(p + 1, "xy", 3), 0);
  EXPECT_EQ(view.Resize(-1), kArgErr);
}

// A capacity of 8 allows at most 7 characters plus the terminator, so Resize(8) is refused.
// Shrinking to 2 writes a terminator at index 2.
TEST(DKSubStringResize, CBufferKeepsRoomForTheTerminator) {
  CBuffer buffer("abc", 8);
  DKSubString& view = buffer.view();
  EXPECT_EQ(view.Resize(8), kArgErr);
  EXPECT_EQ(view.Length(), 3);
  ASSERT_EQ(view.Resize(7), kNoErr);
  EXPECT_EQ(view.Data()[7], '\0');
  ASSERT_EQ(view.Resize(2), kNoErr);
  EXPECT_STREQ(view.Data(), "ab");
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST(DKSubStringReplace, EditsTheText) {
  struct Case {
    const char* src;
    int32 at;
    int32 removed;
    const char* result;
  };
  // The arguments are source, count, position and removed count. A position below 0 or beyond the
  // length means the end. For example, {"big", 6, 5} removes "world" at 6 and gives "hello big".
  const Case cases[] = {
      {"!!", -1, 0, "hello world!!"},           // a position below 0 is the end
      {"!!", 99, 0, "hello world!!"},           // so is one beyond the length
      {"!", 11, 0, "hello world!"},             // nothing removed at the end appends
      {"there, my ", 6, 0, "hello there, my world"},
      {"big", 6, 5, "hello big"},
      {"W", 6, 1, "hello World"},
      {"Hi", 0, 5, "Hi world"},
      {"", 0, 6, "world"},
      {"", 5, 6, "hello"},
      {"HELLO", 0, 5, "HELLO world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src << " at " << c.at << " removing " << c.removed);
    CBuffer buffer("hello world");
    DKSubString& view = buffer.view();
    ASSERT_EQ(view.Replace(c.src, static_cast<int32>(std::strlen(c.src)), c.at, c.removed), kNoErr);
    EXPECT_EQ(ViewText(view), c.result);
    // A terminator follows the new length after every edit.
    EXPECT_EQ(view.Data()[view.Length()], '\0');
  }
}

TEST(DKSubStringReplace, RejectsRangesOutsideTheText) {
  struct Case {
    int32 count, at, removed;
  };
  // For "hello", each case has a range, removal or count that falls outside the five characters or
  // is negative. Each one returns kArgErr, leaves the text as it was and logs one "BadParams"
  // line.
  const Case cases[] = {{1, 0, 6}, {1, 3, 3}, {1, 0, -1}, {-1, 0, 0}, {1, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.at << " " << c.removed);
    CapturedDebugOutput captured;
    CBuffer buffer("hello");
    EXPECT_EQ(buffer.view().Replace("x", c.count, c.at, c.removed), kArgErr);
    EXPECT_EQ(ViewText(buffer.view()), "hello");
    EXPECT_THAT(captured.lines, ElementsAre(EndsWith(": BadParams")));
  }
}

// A Fixed piece refuses every edit. Class 2 writes a same-size replace ("x" over 'a') straight
// through, but it refuses "yy" over one character, which would grow the text to 4.
TEST(DKSubStringReplace, FixedPiecesNeverChange) {
  char bytes[] = "abc";
  DKSubString fixed = DKSubString::Fixed(bytes, 3);
  EXPECT_EQ(fixed.Replace("x", 1, 0, 1), kArgErr);
  EXPECT_EQ(fixed.Append("d"), kArgErr);
  EXPECT_STREQ(bytes, "abc");
  // Another fixed kind is written through when the size stays.
  DKSubString other = DKSubString::WithClass(bytes, 3, 2);
  EXPECT_EQ(other.Replace("x", 1, 0, 1), kNoErr);
  EXPECT_EQ(other.Replace("yy", 2, 0, 1), kArgErr);
  EXPECT_STREQ(bytes, "xbc");
}

// A null source with count 3 opens three bytes at position 2 without copying anything, giving 4 +
// 3 = 7. Only the characters around the gap are checked.
TEST(DKSubStringReplace, NullSourceMakesRoom) {
  CBuffer buffer("abcd");
  DKSubString& view = buffer.view();
  ASSERT_EQ(view.Replace(nullptr, 3, 2, 0), kNoErr);
  ASSERT_EQ(view.Length(), 7);
  EXPECT_EQ(ViewText(view).substr(0, 2), "ab");
  EXPECT_EQ(ViewText(view).substr(5), "cd");
}

// Each source overlaps the text being shifted. Inserting "bcd" at 0 gives "bcdabcdef". "ef" over
// the first four characters gives "efef". Appending the view to itself gives "xyzxyz".
TEST(DKSubStringReplace, SourceInsideTheTextIsReadBeforeItMoves) {
  CBuffer growing("abcdef");
  DKSubString& grow = growing.view();
  ASSERT_EQ(grow.Insert(grow.Data() + 1, 3, 0), kNoErr);
  EXPECT_EQ(ViewText(grow), "bcdabcdef");

  CBuffer shrinking("abcdef");
  DKSubString& shrink = shrinking.view();
  ASSERT_EQ(shrink.Replace(shrink.Data() + 4, 2, 0, 4), kNoErr);
  EXPECT_EQ(ViewText(shrink), "efef");

  CBuffer doubling("xyz");
  DKSubString& twice = doubling.view();
  ASSERT_EQ(twice.Append(twice), kNoErr);
  EXPECT_EQ(ViewText(twice), "xyzxyz");
}

// The capacity of 8 holds 7 characters, so 6 + 3 = 9 is refused before anything is written. The
// text and the guards are unchanged.
TEST(DKSubStringReplace, FailedResizeLeavesTheTextUnchanged) {
  CBuffer buffer("abcdef", 8);
  DKSubString& view = buffer.view();
  EXPECT_EQ(view.Insert("xyz", 3, 2), kArgErr);
  EXPECT_EQ(ViewText(view), "abcdef");
  EXPECT_EQ(view.Set("too long for it"), kArgErr);
  EXPECT_EQ(ViewText(view), "abcdef");
  EXPECT_TRUE(buffer.GuardIntact());
}

// Set(view.Data() + 2, 3) copies "urc" out of the view's own "source". A negative count, or a null
// source with a count above 0, is refused. A null C string sets the length to 0.
TEST(DKSubStringSet, TakesBytesCStringsAndViews) {
  CBuffer buffer("old text");
  DKSubString& view = buffer.view();
  ASSERT_EQ(view.Set("new"), kNoErr);
  EXPECT_STREQ(view.Data(), "new");
  DKSubString source = DKSubString::Fixed("source", 6);
  ASSERT_EQ(view.Set(source), kNoErr);
  EXPECT_STREQ(view.Data(), "source");
  ASSERT_EQ(view.Set(view.Data() + 2, 3), kNoErr);
  EXPECT_STREQ(view.Data(), "urc");
  EXPECT_EQ(view.Set("x", -1), kArgErr);
  EXPECT_EQ(view.Set(nullptr, 2), kArgErr);
  ASSERT_EQ(view.Set(static_cast<const char*>(nullptr)), kNoErr);
  EXPECT_EQ(view.Length(), 0);
}

// The checks show wide characters mapped through code page 1252: ü to 0xFC, ß to 0xDF and € to
// 0x80. Ā has no byte in that code page and becomes '?'.
TEST(DKSubStringSet, WideTextGoesThroughCodePage1252) {
  CBuffer buffer("");
  DKSubString& view = buffer.view();
  ASSERT_EQ(view.SetWide(u"Gr\u00fc\u00dfe \u20ac\u0100", 8), kNoErr);
  EXPECT_EQ(ViewText(view), "Gr\xFC\xDF" "e \x80?");

  // A count below 1 takes the length from the byte count stored before the text.
  struct {
    uint32 bytes;
    char16_t text[4];
  } counted = {6, {u'a', u'b', u'c', u'!'}};
  // The stored 6 is a byte count, so it covers three two-byte units and '!' is left out. A count
  // of 0 and a count of -3 give the same "abc".
  ASSERT_EQ(view.SetWide(counted.text, 0), kNoErr);
  EXPECT_EQ(ViewText(view), "abc");
  ASSERT_EQ(view.SetWide(counted.text, -3), kNoErr);
  EXPECT_EQ(ViewText(view), "abc");

  // Š becomes 0x8A and, with X, replaces the one character 'b'. The next call appends at position
  // -1, and the two-unit emoji plus "!" become "?!".
  ASSERT_EQ(view.ReplaceWide(u"\u0160X", 2, 1, 1), kNoErr);
  EXPECT_EQ(ViewText(view), "a\x8AXc");
  ASSERT_EQ(view.ReplaceWide(u"\U0001F600!", 3, -1, 0), kNoErr);
  EXPECT_EQ(ViewText(view), "a\x8AXc?!");
  ASSERT_EQ(view.SetWide(nullptr, 0), kNoErr);
  EXPECT_EQ(view.Length(), 0);
}

TEST(DKSubStringCompare, OrdersBytesAndIgnoresCaseOnRequest) {
  struct Case {
    const char* view;
    const char* other;
    int32 exact;
    int32 noCase;
  };
  // Both compares return the difference of the first bytes that differ, taken as unsigned, so 0xFF
  // against 0x01 is positive. When one text is a prefix of the other, they return the difference
  // in length, as "abcd" against "AB" gives 2 ignoring case. Case folding also matches Ä with ä.
  const Case cases[] = {
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"a", "", 1, 1},
      {"abc", "abc", 0, 0},
      {"abc", "abd", 'c' - 'd', 'c' - 'd'},
      {"abc", "ABC", 'a' - 'A', 0},
      {"ab", "abc", -1, -1},
      {"abcd", "AB", 'a' - 'A', 2},
      {"\xC4x", "\xE4X", 0xC4 - 0xE4, 0},
      {"\xFF", "\x01", 0xFF - 0x01, 0xFF - 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.other);
    DKSubString view = DKSubString::Fixed(c.view, static_cast<int32>(std::strlen(c.view)));
    DKSubString other = DKSubString::Fixed(c.other, static_cast<int32>(std::strlen(c.other)));
    EXPECT_EQ(view.Compare(other), c.exact);
    EXPECT_EQ(view.CompareNoCase(other), c.noCase);
    EXPECT_EQ(view.Compare(c.other, static_cast<int32>(std::strlen(c.other))), c.exact);
  }
}

// A size of n copies at most n - 1 characters plus a terminator: a size of 4 gives "hel" and a
// size of 1 gives "". A size of 0 is refused, leaves out untouched and logs "Bad Arg".
TEST(DKSubStringCopyToCStr, TruncatesAndTerminates) {
  DKSubString view = DKSubString::Fixed("hello", 5);
  char out[16];
  ASSERT_EQ(view.CopyToCStr(out, 4), kNoErr);
  EXPECT_STREQ(out, "hel");
  ASSERT_EQ(view.CopyToCStr(out, sizeof out), kNoErr);
  EXPECT_STREQ(out, "hello");
  ASSERT_EQ(view.CopyToCStr(out, 1), kNoErr);
  EXPECT_STREQ(out, "");

  CapturedDebugOutput captured;
  std::memcpy(out, "keep", 5);
  EXPECT_EQ(view.CopyToCStr(out, 0), kArgErr);
  EXPECT_STREQ(out, "keep");
  EXPECT_THAT(captured.lines, ElementsAre(EndsWith(": Bad Arg")));
}

// By default the formatted "42-x" is appended to "n=". The replacing form sets the whole text, and
// replacing with "" empties it.
TEST(DKSubStringPrintf, AppendsOrReplaces) {
  CBuffer buffer("n=");
  DKSubString& view = buffer.view();
  ASSERT_EQ(DKSubStringPrintf(&view, "%d-%s", 42, "x"), kNoErr);
  EXPECT_STREQ(view.Data(), "n=42-x");
  ASSERT_EQ(PrintfReplacing(&view, "[%5.2f]", 2.25), kNoErr);
  EXPECT_STREQ(view.Data(), "[ 2.25]");
  ASSERT_EQ(PrintfReplacing(&view, "%s", ""), kNoErr);
  EXPECT_EQ(view.Length(), 0);
}

// A capacity of 4 fits 3 characters, so the eight characters of "too long" are refused and nothing
// is written, not even into the guards.
TEST(DKSubStringPrintf, ReplacingWithoutRoomWritesNothing) {
  CBuffer buffer("ab", 4);
  DKSubString& view = buffer.view();
  EXPECT_EQ(PrintfReplacing(&view, "%s", "too long"), kArgErr);
  EXPECT_EQ(ViewText(view), "ab");
  EXPECT_TRUE(buffer.GuardIntact());
}

// The 1024-byte buffer has room for all 603 characters, yet with heap requests failing the call
// returns kMemFullErr. So formatting itself asks the heap for memory here, and the text stays
// "abc".
TEST(DKSubStringPrintf, FailedFormattingLeavesTheTextAsItWas) {
  char buffer[1024] = "abc";
  DKSubString view = DKSubString::OverCBuffer(buffer, 3, sizeof buffer);
  const std::string longText(600, 'x');
  dk::memory::testing::FailHeapRequests(0, 1 << 30);
  const MgErr err = DKSubStringPrintf(&view, "%s", longText.c_str());
  dk::memory::testing::StopFailingHeapRequests();
  EXPECT_EQ(err, kMemFullErr);
  EXPECT_EQ(view.Length(), 3);
  EXPECT_STREQ(buffer, "abc");
}

// 250 characters plus 10 would need 260, which is more than the 254 a PStr buffer holds, so the
// call fails and logs "DKSubStringPrintf error". A null view logs "Bad string ptr".
TEST(DKSubStringPrintf, AppendWithoutRoomReports) {
  CapturedDebugOutput captured;
  uint8 p[256] = {250};
  std::memset(p + 1, 'z', 250);
  DKSubString view = DKSubString::OverPStrBuffer(p);
  EXPECT_EQ(DKSubStringPrintf(&view, "%s", "0123456789"), kArgErr);
  EXPECT_EQ(p[0], 250);
  EXPECT_EQ(view.Length(), 250);
  EXPECT_EQ(DKSubStringPrintf(nullptr, "%d", 1), kArgErr);
  EXPECT_THAT(captured.lines,
              ElementsAre(EndsWith(": DKSubStringPrintf error"), EndsWith(": Bad string ptr")));
}

}  // namespace
