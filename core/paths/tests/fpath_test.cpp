// The C path functions: argument checks, the path they leave, and their texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "memory/memory.h"
#include "paths/apppath.h"
#include "paths/fpath.h"
#include "paths/tests/pstr_testing.h"
#include "services/services.h"

namespace {

// Owns a Path for one test.
class TestPath {
 public:
  // A default TestPath holds a null Path, so its destructor hands FReleasePath a variable holding
  // null, which the release test shows produces no debug output.
  TestPath() = default;
  // EXPECT rather than ASSERT is used because a constructor cannot return early; on failure the
  // test goes on with whatever FTextToPath left in p_, and the text is added to the failure
  // message.
  explicit TestPath(const std::string& text) {
    EXPECT_EQ(FTextToPath(text.data(), static_cast<int32>(text.size()), &p_), kNoErr) << text;
  }
  // FReleasePath takes the variable's address and sets it to null, as TextToPathNeedsAnOut checks.
  ~TestPath() { FReleasePath(&p_); }
  // Copies are deleted because two TestPaths would then release the same Path twice.
  TestPath(const TestPath&) = delete;
  TestPath& operator=(const TestPath&) = delete;
  Path get() const { return p_; }
  // The unary & is overloaded to give the address of p_, so `&tp` fills the owned Path and `*&tp =
  // ...` assigns it directly, as AppFolderIsTheExecutablesFolder does.
  Path* operator&() { return &p_; }

 private:
  Path p_ = nullptr;
};

// Converts through FPathToLStr and copies cnt bytes from the handle; a null handle left behind, as
// for a no-path or null Path, gives the empty string.
std::string TextOf(Path p) {
  LStrHandle h = nullptr;
  EXPECT_EQ(FPathToLStr(p, &h), kNoErr);
  std::string s = h ? std::string(reinterpret_cast<char*>((*h)->str), (*h)->cnt) : std::string();
  DSDisposeHandle(reinterpret_cast<DSHandle>(h));
  return s;
}

// A null out pointer is rejected; a variable that already holds a Path is filled in place, so the
// pointer stays the same and only the text changes.
TEST(FPath, TextToPathNeedsAnOut) {
  EXPECT_EQ(FTextToPath("C:\\", 3, nullptr), kArgErr);
  Path fresh = nullptr;
  EXPECT_EQ(FTextToPath("C:\\x", 4, &fresh), kNoErr);
  ASSERT_NE(fresh, nullptr);
  Path same = fresh;
  EXPECT_EQ(FTextToPath("D:\\y", 4, &same), kNoErr);
  EXPECT_EQ(same, fresh);  // an existing Path is filled
  EXPECT_EQ(TextOf(fresh), "D:\\y");
  FReleasePath(&fresh);
  EXPECT_EQ(fresh, nullptr);
}

TEST(FPath, AppendName) {
  struct Case {
    std::string path, name;
    MgErr err;
    std::string result;
  };
  // An empty name on a relative path drops the last element ("a" becomes ".", the relative path
  // without elements), but on a drive path or a UNC root it is an argument error that leaves the
  // path as it was; ".." goes up one level and "." changes nothing.
  const std::vector<Case> cases = {
      {"C:\\dir", "", kArgErr, "C:\\dir"},
      {"a", "", kNoErr, "."},
      {"C:\\dir", "x", kNoErr, "C:\\dir\\x"},
      {"C:\\dir", "..", kNoErr, "C:\\"},
      {"C:\\dir", ".", kNoErr, "C:\\dir"},
      {"\\\\s\\h", "", kArgErr, "\\\\s\\h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " + \"" + c.name + "\"");
    TestPath p(c.path);
    EXPECT_EQ(FAppendName(p.get(), PStrOf(c.name).data()), c.err);
    EXPECT_EQ(TextOf(p.get()), c.result);
  }
  TestPath p("C:\\");
  // A null path, a null name and a no-path value from FNoPath are each rejected before anything is
  // appended.
  EXPECT_EQ(FAppendName(nullptr, PStrOf("x").data()), kArgErr);
  EXPECT_EQ(FAppendName(p.get(), nullptr), kArgErr);
  Path none = FNoPath(nullptr);
  EXPECT_EQ(FAppendName(none, PStrOf("x").data()), kArgErr);
  FReleasePath(&none);
}

// The folder of a drive root is the absolute path with no elements, whose text is empty; asking
// for the folder of that element-less path is an argument error.
TEST(FPath, DirNameDownToTheRoot) {
  TestPath p("C:\\");
  // out is made from "x" only so that it is an existing Path for FDirName to fill.
  TestPath out("x");
  EXPECT_EQ(FDirName(p.get(), out.get()), kNoErr);
  EXPECT_EQ(FPathKind(out.get()), kFAbsPath);
  EXPECT_EQ(FPathElementCount(out.get()), 0);
  EXPECT_EQ(TextOf(out.get()), "");
  EXPECT_EQ(FDirName(out.get(), out.get()), kArgErr);
  EXPECT_EQ(FDirName(nullptr, out.get()), kArgErr);
}

TEST(FPath, ElementNames) {
  TestPath p("C:\\a\\b");
  // The buffer starts with a stale length byte of 9 so the checks prove the length is rewritten.
  uint8 name[256] = {9, 'x'};
  // Index -1 counts from the end and 0 is the drive element, so for "C:\a\b" they give "b" and
  // "C".
  EXPECT_EQ(FElementName(p.get(), -1, name), kNoErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "b");
  EXPECT_EQ(FElementName(p.get(), 0, name), kNoErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "C");
  // Index 3 is past the three elements; the call fails and also sets the length byte to 0, so the
  // buffer holds an empty name.
  EXPECT_EQ(FElementName(p.get(), 3, name), kArgErr);
  EXPECT_EQ(name[0], 0);
  // FElementNameOrNull returns the buffer on success and null on failure.
  EXPECT_EQ(FElementNameOrNull(p.get(), 3, name), nullptr);
  EXPECT_EQ(FElementNameOrNull(p.get(), 1, name), name);
  EXPECT_EQ(FElementName(nullptr, 0, name), kArgErr);
}

TEST(FPath, KindsAndCounts) {
  struct Row {
    std::string text;
    int16 kind;
    int32 absolute, depth;
    int16 count;
  };
  // The UNC server and share count as a single element, and the empty text reads as the absolute
  // path with no elements, for which FHasPath still gives 1.
  const std::vector<Row> rows = {
      {"C:\\a", kFAbsPath, 1, 2, 2},
      {"a\\b\\c", kFRelPath, 0, 3, 3},
      {"\\\\server\\share", kFUNCPath, 1, 1, 1},
      {"", kFAbsPath, 1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    TestPath p(r.text);
    EXPECT_EQ(FPathKind(p.get()), r.kind);
    EXPECT_EQ(FHasPath(p.get()), 1);
    EXPECT_EQ(FPathIsAbsolute(p.get()), r.absolute);
    EXPECT_EQ(FPathDepth(p.get()), r.depth);
    EXPECT_EQ(FPathElementCount(p.get()), r.count);
  }
  // A no-path value reports kFNotAPath like a null Path, has depth -1 rather than 0, and converts
  // to empty text.
  Path none = FNoPath(nullptr);
  EXPECT_EQ(FPathKind(nullptr), kFNotAPath);
  EXPECT_EQ(FPathKind(none), kFNotAPath);
  EXPECT_EQ(FHasPath(none), 0);
  EXPECT_EQ(FHasPath(nullptr), 0);
  EXPECT_EQ(FPathDepth(none), -1);
  EXPECT_EQ(FPathIsAbsolute(none), 0);
  EXPECT_EQ(TextOf(none), "");
  EXPECT_EQ(TextOf(nullptr), "");
  FReleasePath(&none);
}

TEST(FPath, CommonTopDuplicateAndCopy) {
  // Names are compared ignoring case; the common part is taken from the first path.
  TestPath p("C:\\Dir\\a\\x");
  // q differs from p only in case for the shared part, so the result keeps p's spelling "Dir".
  TestPath q("c:\\dir\\b");
  EXPECT_EQ(FCommonPath(p.get(), q.get()), kNoErr);
  EXPECT_EQ(TextOf(p.get()), "C:\\Dir");

  // A drive path and a UNC path share no root; FCommonPath still returns kNoErr and leaves the
  // absolute path with no elements.
  TestPath unc("\\\\s\\h\\x");
  EXPECT_EQ(FCommonPath(q.get(), unc.get()), kNoErr);
  EXPECT_EQ(FPathKind(q.get()), kFAbsPath);
  EXPECT_EQ(FPathElementCount(q.get()), 0);
  EXPECT_EQ(FCommonPath(nullptr, unc.get()), kArgErr);

  Path t = FEmptyPath(nullptr);
  // The top of a UNC path is its single server-and-share element.
  EXPECT_EQ(FTopPath(unc.get(), t), kNoErr);
  EXPECT_EQ(TextOf(t), "\\\\s\\h");
  Path original = t;
  // FDuplicatePath puts a new Path with the same text into t, leaving the old one in original,
  // which must still be released.
  EXPECT_EQ(FDuplicatePath(&t), kNoErr);
  EXPECT_NE(t, original);
  EXPECT_EQ(TextOf(t), "\\\\s\\h");
  // FCopyPathInto overwrites its first argument with the text of the second.
  EXPECT_EQ(FCopyPathInto(original, p.get()), kNoErr);
  EXPECT_EQ(TextOf(original), "C:\\Dir");
  EXPECT_EQ(FCopyPathInto(nullptr, p.get()), kArgErr);
  FReleasePath(&t);
  FReleasePath(&original);
}

TEST(FPath, TextsInBuffersHandlesAndPointers) {
  TestPath p("C:\\dir\\file");
  // A negative cnt gives no room: nothing is written, str[0] keeps its '#', and cnt comes back as
  // the full length, 11 for "C:\dir\file".
  FPathBuffer probe{-1, {'#'}};
  EXPECT_EQ(FPathToBuffer(p.get(), &probe), kNoErr);
  EXPECT_EQ(probe.cnt, 11);
  EXPECT_EQ(probe.str[0], '#');
  struct {
    int32 cnt;
    char str[8];
  } small{4, "#######"};
  EXPECT_EQ(FPathToBuffer(p.get(), reinterpret_cast<FPathBuffer*>(&small)), kNoErr);
  EXPECT_EQ(small.cnt, 11);
  EXPECT_EQ(std::string(small.str, 5), "C:\\d#");
  EXPECT_EQ(FPathToBuffer(p.get(), nullptr), kArgErr);

  // The handle holds the text with a NUL terminator.
  DSHandle h = FPathToCStrHandle(p.get());
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(*h), "C:\\dir\\file");
  DSDisposeHandle(h);

  UPtr text = nullptr;
  EXPECT_EQ(FPathToCStrPtr(p.get(), &text), kNoErr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "C:\\dir\\file");
  DSDisposePtr(text);
  EXPECT_EQ(FPathToCStrPtr(p.get(), nullptr), kArgErr);
}

// A text too long for the 264-byte block gives 2 and no block (none is left to leak).
TEST(FPath, CStrPtrOfATooLongTextGivesNoBlock) {
  for (size_t length : {260u, 261u}) {
    SCOPED_TRACE(length);
    const std::string text = "C:\\" + std::string(length - 3, 'n');
    TestPath p(text);
    // out starts non-null (its own address) so the 261 case proves the call clears it on failure.
    UPtr out = reinterpret_cast<UPtr>(&out);
    const MgErr err = FPathToCStrPtr(p.get(), &out);
    // "C:\" plus 257 characters is 260 long and succeeds; one more character fails with
    // kMemFullErr and null.
    if (length == 260) {
      EXPECT_EQ(err, kNoErr);
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), text);
      DSDisposePtr(out);
    } else {
      EXPECT_EQ(err, kMemFullErr);
      EXPECT_EQ(out, nullptr);
    }
  }
}

// Passing no variable at all logs exactly one line saying the call does nothing, while a variable
// holding null logs nothing further.
TEST(FPath, ReleaseOfNoVariableIsReported) {
  CapturedDebugOutput out;
  FReleasePath(nullptr);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.lines[0].find("This is a noop."), std::string::npos);
  Path none = nullptr;
  FReleasePath(&none);
  EXPECT_EQ(out.lines.size(), 1u);
}

TEST(FPath, DebugTextOfAPath) {
  CapturedDebugOutput out;
  TestPath p("C:\\shown");
  TestPath longPath("C:\\" + std::string(250, 'l'));
  // DbgFmtPath writes a path's text, "NULL" for a null Path, and a fixed marker for the
  // 253-character path.
  DebugStream(__FILE__, __LINE__, "", kDbgSevWarn) << DbgFmtPath(p.get()) << "|" << DbgFmtPath(nullptr) << "|"
                                                  << DbgFmtPath(longPath.get());
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.lines[0].find("C:\\shown|NULL|<path too long>"), std::string::npos) << out.lines[0];
}

TEST(FPath, AppFolderIsTheExecutablesFolder) {
  TestPath app, folder;
  *&app = FEmptyPath(nullptr);
  *&folder = FEmptyPath(nullptr);
  EXPECT_EQ(AppPathText(app.get()), kNoErr);
  EXPECT_EQ(AppFolder(folder.get()), kNoErr);
  EXPECT_EQ(FPathKind(app.get()), kFAbsPath);
  EXPECT_EQ(FPathElementCount(folder.get()), FPathElementCount(app.get()) - 1);
  uint8 name[256];
  ASSERT_EQ(FElementName(app.get(), -1, name), kNoErr);
  const std::string last(reinterpret_cast<char*>(name + 1), name[0]);
  // rfind with position 0 matches only at the start, so this checks that the executable's name
  // begins with "core_tests".
  EXPECT_EQ(last.rfind("core_tests", 0), 0u) << last;
  EXPECT_EQ(AppPathText(nullptr), kArgErr);
}

TEST(FPath, PathManagerStopsAndStartsAgain) {
  // The global test environment has already started the service, so Stop is valid here; the path
  // made after Start checks that conversion works again.
  ASSERT_EQ(gPathManagerService.Stop(), kNoErr);
  ASSERT_EQ(gPathManagerService.Start(), kNoErr);
  TestPath p("C:\\after\\restart");
  EXPECT_EQ(TextOf(p.get()), "C:\\after\\restart");
}

}  // namespace
