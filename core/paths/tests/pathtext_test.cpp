// The three path text forms: what each reader makes of a text and what each writer writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/dkexcept.h"
#include "paths/currentfolder.h"
#include "paths/pathref.h"

namespace {

// Form names passed to both the PathRef text constructor and ToString.
constexpr const char* kWin = "pathref_display";
constexpr const char* kUnix = "pathref_unix";
constexpr const char* kPI = "pathref_platformindependent";

// Element names in order from the root down to the last element.
std::vector<std::string> Names(const PathRef& p) {
  std::vector<std::string> names;
  for (int32 i = 0; i < p.Depth(); ++i) names.push_back(p.ElementAt(i)->name);
  return names;
}

std::string Text(const PathRef& p, const char* form) {
  std::string out;
  EXPECT_EQ(p.ToString(&out, form), kNoErr);
  return out;
}

// The current drive letter as a one-character string; the test below requires that it is not NUL.
std::string Drive() { return std::string(1, CurrentDriveLetter()); }

struct ReadCase {
  const char* form;
  std::string text;
  int32 kind;
  std::vector<std::string> names;
  std::string writtenBack;
};

TEST(PathText, ReadersGiveKindElementsAndTextBack) {
  const std::string d = Drive();
  ASSERT_NE(d[0], '\0') << "the tests run in a folder on a drive";
  // In the display form "C:", "C:\" and "C:" followed by one or two colons all take drive C; "."
  // elements, doubled or trailing separators and "dir\.." are dropped on reading, a remaining ".."
  // is kept as an empty name, a forward slash is part of a name, a leading "\" or ":" takes the
  // current drive, only a colon in the first element sets a drive, and the UNC server and share
  // form one element; the Unix form writes the element-less absolute path as "/", and in the
  // platform-independent form "/" is the relative and "" the absolute path without elements.
  const std::vector<ReadCase> cases = {
      {kWin, "C:\\dir\\file", kPathAbsolute, {"C", "dir", "file"}, "C:\\dir\\file"},
      {kWin, "C:", kPathAbsolute, {"C"}, "C:\\"},
      {kWin, "C:\\", kPathAbsolute, {"C"}, "C:\\"},
      {kWin, "C:foo", kPathAbsolute, {"C", "foo"}, "C:\\foo"},
      {kWin, "C::foo", kPathAbsolute, {"C", "foo"}, "C:\\foo"},
      {kWin, "dir\\..\\x", kPathRelative, {"x"}, "x"},
      {kWin, "..\\x", kPathRelative, {"", "x"}, "..\\x"},
      {kWin, "..\\..\\a", kPathRelative, {"", "", "a"}, "..\\..\\a"},
      {kWin, "x\\.\\y", kPathRelative, {"x", "y"}, "x\\y"},
      {kWin, "x\\\\y", kPathRelative, {"x", "y"}, "x\\y"},
      {kWin, "a\\b\\", kPathRelative, {"a", "b"}, "a\\b"},
      {kWin, "C:/a/b", kPathAbsolute, {"C", "/a/b"}, "C:\\/a/b"},
      {kWin, "\\dir\\file", kPathAbsolute, {d, "dir", "file"}, d + ":\\dir\\file"},
      {kWin, "\\", kPathAbsolute, {d}, d + ":\\"},
      {kWin, ":foo", kPathAbsolute, {d, "foo"}, d + ":\\foo"},
      {kWin, "\\\\srv\\share\\x", kPathUNC, {"\\\\srv\\share", "x"}, "\\\\srv\\share\\x"},
      {kWin, "\\\\srv", kPathUNC, {"\\\\srv\\"}, "\\\\srv\\"},
      {kWin, ".", kPathRelative, {}, "."},
      {kWin, "", kPathAbsolute, {}, ""},
      {kWin, "a:b\\c", kPathAbsolute, {"a", "b", "c"}, "a:\\b\\c"},
      {kWin, "a\\b:c", kPathRelative, {"a", "b:c"}, "a\\b:c"},
      {kUnix, "/", kPathAbsolute, {}, "/"},
      {kUnix, "", kPathAbsolute, {}, "/"},
      {kUnix, "/C/dir/file", kPathAbsolute, {"C", "dir", "file"}, "/C/dir/file"},
      {kUnix, "../a", kPathRelative, {"", "a"}, "../a"},
      {kUnix, "a/./b//c/", kPathRelative, {"a", "b", "c"}, "a/b/c"},
      {kUnix, ".", kPathRelative, {}, "."},
      {kPI, "/", kPathRelative, {}, ""},
      {kPI, "", kPathAbsolute, {}, ""},
      {kPI, "/C", kPathAbsolute, {"C"}, "/C"},
      {kPI, "/C/dir/file", kPathAbsolute, {"C", "dir", "file"}, "/C/dir/file"},
      {kPI, "../a", kPathRelative, {"", "a"}, "../a"},
      {kPI, "//srv/share/x", kPathUNC, {"\\\\srv\\share", "x"}, "//srv/share/x"},
      {kPI, "//srv", kPathAbsolute, {"", "srv"}, "/../srv"},
      {kPI, "//srv/", kPathUNC, {"\\\\srv\\"}, "//srv/"},
  };
  // Each text is read in its form and checked for kind, element names and the text that form
  // writes back.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " \"" + c.text + "\"");
    const PathRef p(c.text, c.form);
    EXPECT_EQ(p.Kind(), c.kind);
    EXPECT_EQ(Names(p), c.names);
    EXPECT_EQ(Text(p, c.form), c.writtenBack);
  }
}

TEST(PathText, OnePathInEachForm) {
  struct Row {
    std::string windows, unix, independent;
  };
  // The Unix form keeps a UNC root's backslashes and only joins later elements with "/", and the
  // platform-independent form writes "." as the empty text.
  const std::vector<Row> rows = {
      {"C:\\", "/C", "/C"},
      {"C:\\dir\\file", "/C/dir/file", "/C/dir/file"},
      {".", ".", ""},
      {"..\\a", "../a", "../a"},
      {"\\\\srv\\share\\x", "\\\\srv\\share/x", "//srv/share/x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.windows);
    const PathRef p(r.windows, kWin);
    EXPECT_EQ(Text(p, kWin), r.windows);
    EXPECT_EQ(Text(p, "pathref_commandline"), r.windows);
    EXPECT_EQ(Text(p, kUnix), r.unix);
    EXPECT_EQ(Text(p, kPI), r.independent);
    // The platform-independent form reads back to the same path (the empty text aside, which
    // is the absolute path without elements).
    if (!r.independent.empty()) {
      EXPECT_EQ(PathRef(r.independent, kPI).Element(), p.Element());
    }
    // Unix texts with a backslash, which come from a UNC root, are left out because reading them
    // back is not checked.
    if (r.unix.find('\\') == std::string::npos) {
      EXPECT_EQ(PathRef(r.unix, kUnix).Element(), p.Element());
    }
  }
  // The element-less absolute path is empty in the display and platform-independent forms and "/"
  // in the Unix form; the null path writes "[NULLPath]" in each of the three forms.
  EXPECT_EQ(Text(PathRef(kPathAbsolute), kWin), "");
  EXPECT_EQ(Text(PathRef(kPathAbsolute), kUnix), "/");
  EXPECT_EQ(Text(PathRef(kPathAbsolute), kPI), "");
  for (const char* form : {kWin, kUnix, kPI}) EXPECT_EQ(Text(PathRef(kPathNull), form), "[NULLPath]");
}

TEST(PathText, UnknownFormAndInvalidResultRaise) {
  std::string out;
  // An unknown form makes ToString return kNotSupportedErr, and a null output string gives
  // kArgErr.
  EXPECT_EQ(PathRef(kPathAbsolute).ToString(&out, "pathref_other"), kNotSupportedErr);
  EXPECT_EQ(PathRef(kPathAbsolute).ToString(nullptr, kWin), kArgErr);
  try {
    // The text constructor has no error to return, so an unknown form throws a DKExcept with
    // kNotSupportedErr and a detail naming the constructor.
    PathRef p("C:\\", "pathref_other");
    ADD_FAILURE() << "no exception";
  } catch (const DKExcept& e) {
    EXPECT_EQ(e.Code(), kNotSupportedErr);
    EXPECT_STREQ(e.Detail(), "PathRef from string constructor");
  }
}

}  // namespace

namespace {

// A text that begins with "\" takes the current drive, and only a folder that begins with a
// letter and a colon has one: a UNC current folder gives no letter.
TEST(PathText, CurrentDriveOnlyFromALetterAndAColon) {
  struct Case {
    std::string folder;
    char drive;
  };
  // Only a leading letter followed by a colon yields a drive, with its case kept as in "d:"; a UNC
  // folder, the empty text, a digit, a letter alone and "::" all give 0.
  const std::vector<Case> cases = {
      {"C:\\work", 'C'}, {"d:", 'd'}, {"\\\\srv\\share\\dir", 0}, {"", 0}, {"1:\\x", 0}, {"C", 0}, {"::", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveLetterOf(c.folder.data(), static_cast<uint32>(c.folder.size())), c.drive) << c.folder;
  }
  // A null text with length 0 also gives no drive.
  EXPECT_EQ(DriveLetterOf(nullptr, 0), 0);
}

}  // namespace
