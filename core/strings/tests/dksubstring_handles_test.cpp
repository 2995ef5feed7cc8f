// DKSubString over storage in handles: host string variables, PStrs inside a list handle, and
// the self-contained text that spills into a host string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "strings/dksubstring.h"
#include "strings/pstr.h"
#include "strings_memory_testing.h"

namespace {

// The variable starts with a null handle, so the view starts with no data and length 0. Each edit
// can move or replace the handle, so the check after every growth shows that Data is read again
// from the handle rather than kept from before.
TEST(DKSubStringOverLStr, FollowsTheHandle) {
  LStrVar var;
  DKSubString view = DKSubString::OverLStr(var.ptr());
  EXPECT_EQ(view.Data(), nullptr);
  EXPECT_EQ(view.Length(), 0);

  ASSERT_EQ(view.Append("hello"), kNoErr);
  EXPECT_EQ(var.Text(), "hello");
  EXPECT_EQ(view.Data(), LStrChars(var.get()));
  // The view is appended to itself, so its own five characters are the source while the handle
  // grows. The result "hellohello" shows they are read before the handle moves.
  ASSERT_EQ(view.Append(view), kNoErr);
  EXPECT_EQ(var.Text(), "hellohello");
  // Trace of these two steps: "hellohello" with "J" over the one character at 5 gives
  // "helloJello". Then "Jello", taken from position 5, replaces the first seven characters, which
  // leaves "llo" behind it, so the text becomes "Jellollo".
  ASSERT_EQ(view.Replace("J", 1, 5, 1), kNoErr);
  ASSERT_EQ(view.Replace(view.Data() + 5, 5, 0, 7), kNoErr);
  EXPECT_EQ(var.Text(), "Jellollo");
  // DKSubStringPrintf appends to the current text, so "#7" lands behind "Jellollo".
  ASSERT_EQ(DKSubStringPrintf(&view, "#%d", 7), kNoErr);
  EXPECT_EQ(var.Text(), "Jellollo#7");
  EXPECT_EQ(view.Data(), LStrChars(var.get()));

  // A length of 0 disposes the handle and sets the variable back to null. It does not keep an
  // empty string.
  ASSERT_EQ(view.Resize(0), kNoErr);
  EXPECT_EQ(var.get(), nullptr);
  EXPECT_EQ(view.Data(), nullptr);
}

// While FailingHeap lives, every heap request fails. Each edit returns kMemFullErr, including the
// Replace that only removes five characters, and the view still points at the same unchanged
// characters.
TEST(DKSubStringOverLStr, WithoutMemoryKeepsTheText) {
  LStrVar var("keep this text");
  DKSubString view = DKSubString::OverLStr(var.ptr());
  FailingHeap failing;
  EXPECT_EQ(view.Insert("grown", 5, 4), kMemFullErr);
  EXPECT_EQ(view.Replace("", 0, 4, 5), kMemFullErr);
  EXPECT_EQ(view.Set("other"), kMemFullErr);
  EXPECT_EQ(view.SetWide(u"wide", 4), kMemFullErr);
  EXPECT_EQ(ViewText(view), "keep this text");
  EXPECT_EQ(view.Data(), LStrChars(var.get()));
  EXPECT_EQ(var.Text(), "keep this text");
}

TEST(DKSubStringPrintf, ArgumentInsideTheTextIsReadBeforeItMoves) {
  LStrVar var("abc");
  DKSubString view = DKSubString::OverLStr(var.ptr());
  // "%h" takes a sub-string: the characters and their count.
  struct {
    const char* chars;
    int32 length;
  } own = {view.Data(), view.Length()};
  // The "%h" argument points into the view's own characters. The appended "abc" is read before the
  // append reallocates the handle.
  ASSERT_EQ(DKSubStringPrintf(&view, "%h", &own), kNoErr);
  EXPECT_EQ(var.Text(), "abcabc");
  EXPECT_EQ(view.Data(), LStrChars(var.get()));
}

// A list {int32 count; PStr...} in a data-zone handle.
class PStrListHandle {
 public:
  // Builds an int32 count, then each item as a length byte followed by its characters, and copies
  // the result into a new data-zone handle. For {"first", "mid", "last"} that is 4 + 6 + 4 + 5 =
  // 19 bytes.
  explicit PStrListHandle(const std::vector<std::string>& items) {
    std::vector<uint8> bytes(sizeof(int32));
    int32 count = static_cast<int32>(items.size());
    std::memcpy(bytes.data(), &count, sizeof count);
    for (const std::string& item : items) {
      bytes.push_back(static_cast<uint8>(item.size()));
      bytes.insert(bytes.end(), item.begin(), item.end());
    }
    h_ = DSNewHandle(static_cast<uint32>(bytes.size()));
    MoveBlock(bytes.data(), *h_, bytes.size());
  }
  // The list owns the handle and disposes of it. Copying is deleted, so the handle is disposed
  // only once.
  ~PStrListHandle() { DSDisposeHandle(h_); }
  PStrListHandle(const PStrListHandle&) = delete;
  PStrListHandle& operator=(const PStrListHandle&) = delete;

  UHandle* ptr() { return &h_; }
  uint32 Size() const { return DSHandleByteSize(h_); }
  // The count and every item are read from the handle as it is now. After an edit has resized the
  // handle and shifted later items, this still gives the current strings.
  std::vector<std::string> Items() {
    int32 count;
    std::memcpy(&count, *h_, sizeof count);
    std::vector<std::string> items;
    for (int32 i = 0; i < count; ++i) {
      PStr p = PStrListItem(h_, i);
      items.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    return items;
  }

 private:
  UHandle h_;
};

// The view covers the middle PStr only. Growing "mid" to "middle" shifts "last" back and grows the
// handle by exactly 3 bytes. Removing five of the six characters leaves "e", which is 2 bytes
// below the original size.
TEST(DKSubStringOverPStrInHandle, MovesTheStringsBehindIt) {
  PStrListHandle list({"first", "mid", "last"});
  uint32 size = list.Size();
  DKSubString view = DKSubString::OverPStrInHandle(list.ptr(), PStrListItem(*list.ptr(), 1));
  EXPECT_EQ(ViewText(view), "mid");

  ASSERT_EQ(view.Append("dle"), kNoErr);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "middle", "last"}));
  EXPECT_EQ(list.Size(), size + 3);
  ASSERT_EQ(view.Replace("", 0, 0, 5), kNoErr);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "e", "last"}));
  EXPECT_EQ(list.Size(), size - 2);

  // 255 is the most a length byte holds, so 256 is refused with kArgErr. After growing to 255, the
  // next item "last" is still intact behind it.
  ASSERT_EQ(view.Resize(255), kNoErr);
  EXPECT_EQ(list.Items()[2], "last");
  EXPECT_EQ(view.Resize(256), kArgErr);
  ASSERT_EQ(view.Set("m"), kNoErr);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "m", "last"}));
  // Data points one byte past the item's length byte, found again in the handle after all the
  // moves.
  EXPECT_EQ(view.Data(), reinterpret_cast<char*>(PStrListItem(*list.ptr(), 1) + 1));
}

// The source is another string of the same list: the resize moves the whole handle.
TEST(DKSubStringOverPStrInHandle, SourceElsewhereInTheHandleIsReadBeforeItMoves) {
  using Edit = MgErr (*)(DKSubString& view, const char* source);
  struct Case {
    const char* what;
    Edit edit;
    const char* expected;
  };
  // The source is item 0, "first", which lies in the same handle before item 1. Replace puts
  // "first" over the 's' of "second" and gives "firstecond". Append gives "secondfirst".
  const Case cases[] = {
      {"Set", [](DKSubString& v, const char* s) { return v.Set(s, 5); }, "first"},
      {"Replace", [](DKSubString& v, const char* s) { return v.Replace(s, 5, 0, 1); },
       "firstecond"},
      {"Append", [](DKSubString& v, const char* s) { return v.Append(s, 5); }, "secondfirst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PStrListHandle list({"first", "second", "last"});
    DKSubString view = DKSubString::OverPStrInHandle(list.ptr(), PStrListItem(*list.ptr(), 1));
    // This pointer goes into the handle's own bytes, so any reallocation of the handle by the edit
    // would leave it dangling.
    const char* first = reinterpret_cast<const char*>(PStrListItem(*list.ptr(), 0) + 1);
    ASSERT_EQ(c.edit(view, first), kNoErr);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", c.expected, "last"}));
  }
}

// Under the failing heap, even Resize(2), which shrinks "middle", returns kMemFullErr. The list's
// bytes, its size and the view's text all stay as they were.
TEST(DKSubStringOverPStrInHandle, WithoutMemoryKeepsTheList) {
  PStrListHandle list({"first", "middle", "last"});
  uint32 size = list.Size();
  DKSubString view = DKSubString::OverPStrInHandle(list.ptr(), PStrListItem(*list.ptr(), 1));
  {
    FailingHeap failing;
    EXPECT_EQ(view.Append("!"), kMemFullErr);
    EXPECT_EQ(view.Resize(2), kMemFullErr);
    EXPECT_EQ(view.Replace("M", 1, 0, 3), kMemFullErr);
  }
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "middle", "last"}));
  EXPECT_EQ(list.Size(), size);
  EXPECT_EQ(ViewText(view), "middle");
}

// The buffer starts inline with the spilling class. Ten characters plus 29 appends of ten make
// 300, which moves the text into a handle and uses a master pointer from the free pool. Shrinking
// to 10 returns to the same inline bytes and gives the master pointer back. 255 still fits inline
// and 256 spills again.
TEST(DKSubStringBuffer, SpillsIntoAHandleAndBack) {
  int32 freeBefore = dk::memory::testing::FreeMasterPointerCount();
  {
    DKSubStringBuffer text;
    EXPECT_EQ(text.StorageClass(), DKSubString::kSpilling);
    EXPECT_EQ(text.Length(), 0);
    ASSERT_EQ(text.Append("0123456789"), kNoErr);
    // Kept so the test can check later that shrinking returns to this same inline storage.
    const char* inlineData = text.Data();

    std::string expected = "0123456789";
    for (int i = 0; i < 29; ++i) {
      std::string part = "abcdefghij";
      ASSERT_EQ(DKSubStringPrintf(&text, "%s", part.c_str()), kNoErr);
      expected += part;
    }
    EXPECT_EQ(text.Length(), 300);
    EXPECT_TRUE(text.InHandle());
    EXPECT_EQ(ViewText(text), expected);
    EXPECT_LT(dk::memory::testing::FreeMasterPointerCount(), freeBefore);

    ASSERT_EQ(text.Resize(10), kNoErr);
    EXPECT_FALSE(text.InHandle());
    EXPECT_EQ(text.Data(), inlineData);
    EXPECT_EQ(ViewText(text), "0123456789");
    EXPECT_EQ(dk::memory::testing::FreeMasterPointerCount(), freeBefore);

    ASSERT_EQ(text.Resize(255), kNoErr);
    EXPECT_FALSE(text.InHandle());
    ASSERT_EQ(text.Resize(256), kNoErr);
    EXPECT_TRUE(text.InHandle());
    EXPECT_EQ(ViewText(text).substr(0, 10), "0123456789");
  }
  // Leaving the scope disposes of the handle from the last spill, so the free master pointer count
  // is back where it started.
  EXPECT_EQ(dk::memory::testing::FreeMasterPointerCount(), freeBefore);
}

// Growing to 300 characters needs a handle. With the heap failing, the append returns kMemFullErr
// and the text stays inline and unchanged.
TEST(DKSubStringBuffer, WithoutMemoryStaysInline) {
  DKSubStringBuffer text;
  ASSERT_EQ(text.Set("inline"), kNoErr);
  FailingHeap failing;
  EXPECT_EQ(text.Append(std::string(300, 'x').c_str()), kMemFullErr);
  EXPECT_FALSE(text.InHandle());
  EXPECT_EQ(ViewText(text), "inline");
}

}  // namespace
