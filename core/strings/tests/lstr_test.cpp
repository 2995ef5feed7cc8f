// Host strings in a variable: sizing and setting, and the byte-string bridges into them.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "memory/memory.h"
#include "strings/bytestring.h"
#include "strings/lstr.h"
#include "strings_memory_testing.h"

namespace {

// Size 0 leaves the variable null. Size 5 makes a 9-byte handle (a 4-byte count plus 5
// characters), and size 2 shrinks it to 6 bytes. A negative size or a null variable pointer is
// refused with kArgErr.
TEST(LStrSetSize, MakesResizesAndFreesTheHandle) {
  LStrVar var;
  EXPECT_EQ(LStrSetSize(var.ptr(), 0), kNoErr);
  EXPECT_EQ(var.get(), nullptr);
  ASSERT_EQ(LStrSetSize(var.ptr(), 5), kNoErr);
  ASSERT_NE(var.get(), nullptr);
  EXPECT_EQ(LStrLength(var.get()), 5);
  EXPECT_EQ(DSHandleByteSize(reinterpret_cast<DSHandle>(var.get())), 9u);
  ASSERT_EQ(LStrSetSize(var.ptr(), 2), kNoErr);
  EXPECT_EQ(DSHandleByteSize(reinterpret_cast<DSHandle>(var.get())), 6u);
  EXPECT_EQ(LStrSetSize(var.ptr(), 0), kNoErr);
  EXPECT_EQ(var.get(), nullptr);
  EXPECT_EQ(LStrSetSize(var.ptr(), -1), kArgErr);
  EXPECT_EQ(LStrSetSize(nullptr, 3), kArgErr);
}

// With the heap failing, creating a string from null and growing "abc" to 400 both fail. The
// variable stays null and the text stays "abc".
TEST(LStrSetSize, WithoutMemoryKeepsTheString) {
  LStrVar none;
  LStrVar text("abc");
  {
    FailingHeap failing;
    EXPECT_EQ(LStrSetSize(none.ptr(), 4), kMemFullErr);
    EXPECT_EQ(LStrSetSize(text.ptr(), 400), kMemFullErr);
  }
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_EQ(text.Text(), "abc");
}

// The source points one byte into the handle's own characters, so "ell" is read from the string
// being resized. A null source with count 0 frees the handle, and with count 2 it is refused.
TEST(LStrSetBytes, CopiesAlsoFromItself) {
  LStrVar var;
  ASSERT_EQ(LStrSetBytes(var.ptr(), "hello", 5), kNoErr);
  EXPECT_EQ(var.Text(), "hello");
  ASSERT_EQ(LStrSetBytes(var.ptr(), LStrChars(var.get()) + 1, 3), kNoErr);
  EXPECT_EQ(var.Text(), "ell");
  ASSERT_EQ(LStrSetBytes(var.ptr(), nullptr, 0), kNoErr);
  EXPECT_EQ(var.get(), nullptr);
  EXPECT_EQ(LStrSetBytes(var.ptr(), nullptr, 2), kArgErr);
}

// The embedded NUL byte is copied, and an empty string disposes of the handle. On failure the Safe
// form returns kMemFullErr, while the plain form throws std::bad_alloc. Neither leaves a handle
// behind.
TEST(ByteStringToLStr, ResizesAndCopies) {
  LStrVar var("old text");
  ByteStringToLStr(std::string("a\0b", 3), var.ptr());
  EXPECT_EQ(var.Text(), std::string("a\0b", 3));
  EXPECT_EQ(ByteStringToLStrSafe("", var.ptr()), kNoErr);
  EXPECT_EQ(var.get(), nullptr);
  EXPECT_EQ(ByteStringToLStrSafe("x", nullptr), kArgErr);

  FailingHeap failing;
  EXPECT_EQ(ByteStringToLStrSafe("needs memory", var.ptr()), kMemFullErr);
  EXPECT_THROW(ByteStringToLStr("needs memory", var.ptr()), std::bad_alloc);
  EXPECT_EQ(var.get(), nullptr);
}

}  // namespace
