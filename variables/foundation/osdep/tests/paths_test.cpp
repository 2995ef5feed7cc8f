// Windows-form path texts, integers as text, and the folders of the executable and modules.
#include "osdep/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/platform.h"
#include "osdep/sharedlibrary.h"

namespace kv::hbq::osdep {
namespace {

// char16_t text is turned into std::u16string so gtest can compare it; failures report the input's
// size, since gtest cannot print the text itself.
std::u16string Text(const WString& s) { return std::u16string(s.view()); }

struct PathCase {
  const char16_t* input;
  const char16_t* expected;
};

TEST(Paths, PartsOfPaths) {
  // A last element ending in ':' is a drive, even with two letters, so "C:" and "AB:" have empty
  // file names. "\\server\share" gives "share".
  const PathCase fileNames[] = {
      {u"C:\\dir\\file.txt", u"file.txt"}, {u"file", u"file"}, {u"C:", u""}, {u"AB:", u""},
      {u"C:\\dir\\", u""}, {u"\\\\server\\share", u"share"},
  };
  for (const PathCase& c : fileNames) EXPECT_EQ(Text(GetFileNamePart(c.input)), c.expected) << Text(c.input).size();
  // The trailing backslash is dropped except at a drive root, which keeps "C:\". A doubled
  // separator is dropped whole, so "C:\a\\b" gives "C:\a".
  const PathCase directories[] = {
      {u"\\\\server\\share\\file", u"\\\\server\\share"}, {u"dir\\", u"dir"},
      {u"C:\\file", u"C:\\"}, {u"file", u""}, {u"C:\\", u"C:\\"}, {u"C:\\a\\\\b", u"C:\\a"},
      {u"C:\\a\\b\\", u"C:\\a\\b"}, {u"AB:\\x\\y", u"AB:\\x"},
  };
  for (const PathCase& c : directories) EXPECT_EQ(Text(GetDirectoryPart(c.input)), c.expected);
  const PathCase withExtension[] = {
      {u"C:\\dir\\lib", u"C:\\dir\\lib.dll"}, {u"lib.x", u"lib.x"}, {u"C:\\dir\\", u"C:\\dir\\"},
      {u"lib", u"lib.dll"},
  };
  for (const PathCase& c : withExtension) EXPECT_EQ(Text(AddDllExtension(c.input)), c.expected);
}

TEST(Paths, AbsolutePathsAndJoining) {
  struct Case {
    const char16_t* path;
    bool absolute;
  };
  // Only a UNC prefix or letters, a colon and a backslash make a path absolute. "\x", "C:x" and
  // "1:\" are not absolute.
  const Case cases[] = {{u"\\\\x", true}, {u"\\x", false}, {u"C:", false}, {u"C:\\", true},
                        {u"AB:\\", true}, {u"1:\\", false}, {u"", false}, {u"C:x", false}};
  for (const Case& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << Text(c.path).size();
  EXPECT_EQ(Text(JoinPath(u"C:\\a", u"b")), u"C:\\a\\b");
  EXPECT_EQ(Text(JoinPath(u"C:\\a\\", u"b")), u"C:\\a\\b");
  // An absolute second part replaces the first, and an empty first part gives the second
  // unchanged.
  EXPECT_EQ(Text(JoinPath(u"C:\\a", u"D:\\b")), u"D:\\b");
  EXPECT_EQ(Text(JoinPath(u"", u"b")), u"b");
  EXPECT_EQ(Text(EnsureTrailingBackslash(u"C:\\a")), u"C:\\a\\");
  EXPECT_EQ(Text(EnsureTrailingBackslash(u"C:\\a\\")), u"C:\\a\\");
  // An empty path has no folder to end, so it raises instead of giving "\".
  EXPECT_THROW(EnsureTrailingBackslash(u""), exception::InvalidArgument);
  EXPECT_TRUE(IsFullStop(u'.'));
  EXPECT_FALSE(IsFullStop(u','));
  WString current = GetCurrentDirectoryPath();
  ASSERT_FALSE(current.empty());
  // "." resolves to exactly the current folder, with no trailing element.
  EXPECT_EQ(Text(MakeAbsolutePath(u".")), Text(current));
  EXPECT_EQ(Text(MakeAbsolutePath(u"x")), Text(JoinPath(current, u"x")));
  EXPECT_EQ(Text(MakeAbsolutePath(u"C:\\y")), u"C:\\y");
}

TEST(Paths, TheExecutableAndItsFolder) {
  WString exe = GetExeFullPath();
  EXPECT_TRUE(IsAbsolutePath(exe));
  // Only the first 16 characters are compared, so any extension on the test executable's name is
  // ignored.
  EXPECT_EQ(String(GetFileNamePart(exe)).view().substr(0, 16), "foundation_tests");
  EXPECT_TRUE(FileExists(exe));
  WString folder = GetExeDirectory();
  EXPECT_EQ(folder[folder.length() - 1], u'\\');
  // FileExists is false for a folder, and a relative path raises instead of returning false.
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(FileExists(JoinPath(folder, u"no such file")));
  EXPECT_FALSE(FileExists(JoinPath(folder, u"no such folder\\file")));
  EXPECT_THROW(FileExists(u"rel\\file"), exception::InvalidArgument);
  // A null module gives the executable's folder.
  EXPECT_EQ(Text(GetModuleDirectory(nullptr)), Text(folder));
  // 2 is the value for every system other than Windows 9x.
  EXPECT_EQ(GetPlatformKind(), 2);
}

TEST(Paths, IntegersInAnyRadix) {
  struct Case {
    std::uint64_t value;
    std::uint32_t radix;
    const char16_t* text;
  };
  // Digits above 9 are upper case. The largest 64-bit value takes 16 digits in radix 16 and 64 in
  // radix 2, and 0 gives "0".
  const Case cases[] = {
      {255, 16, u"FF"}, {0, 2, u"0"}, {35, 36, u"Z"}, {5, 2, u"101"},
      {0xFFFFFFFFFFFFFFFFull, 16, u"FFFFFFFFFFFFFFFF"},
      {0xFFFFFFFFFFFFFFFFull, 2, u"1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(IntegerToString(c.value, c.radix)), c.text);
  EXPECT_EQ(Text(IntegerToString(std::uint32_t{4294967295u}, 10)), u"4294967295");
  // Radixes 0, 1 and 37 all fall outside 2 to 36 and raise.
  for (std::uint32_t radix : {0u, 1u, 37u}) {
    EXPECT_THROW(IntegerToString(std::uint64_t{1}, radix), exception::UnableToConvert);
  }
}

}  // namespace
}  // namespace kv::hbq::osdep
