// File locations, file and fork outputs, the failure-log header and leak files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "diagnostics/alloctracker.h"
#include "diagnostics/dkexcept.h"
#include "diagnostics/fileloc.h"
#include "diagnostics/leakinfo.h"
#include "diagnostics/stringoutput.h"
#include "diagnostics_testing.h"
#include "files/osfiles.h"
#include "services/appname.h"

namespace {

// Returns the temporary folder as TempFolder writes it, using the length it returns; a zero length
// gives an empty text, which the first test rejects.
std::string TempFolderText() {
  char folder[600];
  const uint32 n = dk::osfiles::TempFolder(folder, sizeof folder);
  return std::string(folder, n);
}

TEST(FileLoc, PlacesNamesAndRefusesWhatDoesNotFit) {
  const std::string temp = TempFolderText();
  ASSERT_FALSE(temp.empty());
  struct Case {
    int32 kind;
    std::string name;
    bool extension;
    std::string expected;  // empty: NewFileLoc gives NULL
  };
  // Kinds 4, 0 and 2 place the name under the temporary folder, kind 0 with the extension flag
  // adds ".txt", and kind 3 takes the name as given. A path of 515 characters fits and one of 516
  // does not, whether the name alone or the folder plus the name reaches it: with a 5-character
  // folder, a 511-character name is refused.
  const Case cases[] = {
      {4, "a.txt", false, temp + "a.txt"},
      {0, "b", true, temp + "b.txt"},
      {2, "c", false, temp + "c"},
      {3, "Z:\\x\\dprintf.txt", false, "Z:\\x\\dprintf.txt"},
      {3, std::string(515, 'n'), false, std::string(515, 'n')},
      {3, std::string(516, 'n'), false, ""},
      {4, std::string(516 - temp.size(), 'n'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<FileLoc> loc(NewFileLoc(c.kind, c.name.c_str(), c.extension));
    if (c.expected.empty()) {
      EXPECT_EQ(loc, nullptr);
      continue;
    }
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->GetPath(), c.expected);
    // The clone must keep its path after the original is destroyed.
    std::unique_ptr<FileLoc> copy(loc->Clone());
    loc.reset();
    EXPECT_EQ(copy->GetPath(), c.expected);
  }
  // A NULL name makes NewFileLoc give NULL, while the Win32FileLoc constructor throws instead, as
  // the next two blocks check.
  EXPECT_EQ(NewFileLoc(4, nullptr, false), nullptr);
  try {
    Win32FileLoc(3, std::string(600, 'n').c_str(), false);
    ADD_FAILURE() << "no exception";
  } catch (const DKExcept& e) {
    EXPECT_EQ(e.Code(), 7);
    EXPECT_STREQ(e.Detail(), "Path too long");
  }
  try {
    Win32FileLoc(4, nullptr, false);
    ADD_FAILURE() << "no exception";
  } catch (const DKExcept& e) {
    EXPECT_EQ(e.Code(), 1);
    EXPECT_STREQ(e.Detail(), "inFilename is NULL");
  }
}

TEST(StringOutputFile, WritesCountsAndAppends) {
  Win32FileLoc loc(4, "dk-textoutput-test.txt", false);
  const std::filesystem::path file = NativeFileName(loc.GetPath());
  {
    StringOutputFile out(loc);
    EXPECT_EQ(out.Printf("dropped %d", 1), 1);  // not open yet: counted, not written
    ASSERT_EQ(out.Open(0), kNoErr);
    EXPECT_EQ(out.Printf("%s=%d;", "a", 5), 2);
    // %p prints a length-prefixed text: the first byte, 3, gives the length, so "xyz" is written.
    EXPECT_EQ(out.Printf("%p.", reinterpret_cast<const uint8*>("\x03xyz")), 3);
    out.Flush();
    EXPECT_EQ(ReadTextFile(file), "a=5;xyz.");
  }
  {
    StringOutputFile out(loc);
    // Open(1) appends to what the first block left; the third block's Open(0) empties the file.
    ASSERT_EQ(out.Open(1), kNoErr);
    out.Printf("more");
  }
  EXPECT_EQ(ReadTextFile(file), "a=5;xyz.more");
  {
    StringOutputFile out(loc);
    ASSERT_EQ(out.Open(0), kNoErr);
  }
  EXPECT_EQ(ReadTextFile(file), "");
  std::filesystem::remove(file);
}

TEST(StringOutputFork, PassesEverythingToBothAndGivesTheSecondsCount) {
  Win32FileLoc first(4, "dk-fork-first.txt", false);
  Win32FileLoc second(4, "dk-fork-second.txt", false);
  {
    auto* a = new StringOutputFile(first);
    auto* b = new StringOutputFile(second);
    // The fork is handed both outputs, which the test never deletes. Writing to b alone reaches
    // only the second file, while the fork's Printf reaches both.
    StringOutputFork fork(a, b, true);
    ASSERT_EQ(fork.Open(0), kNoErr);
    b->Printf("b only;");
    EXPECT_EQ(fork.Printf("n=%d;", 42), 2);
    fork.Flush();
  }
  EXPECT_EQ(ReadTextFile(NativeFileName(first.GetPath())), "n=42;");
  EXPECT_EQ(ReadTextFile(NativeFileName(second.GetPath())), "b only;n=42;");
  {
    auto* a = new StringOutputFile(first);
    // With no second output, the fork still writes to the first.
    StringOutputFork fork(a, nullptr, true);
    ASSERT_EQ(fork.Open(0), kNoErr);
    fork.Printf("x");
    EXPECT_EQ(fork.Printf("y"), 2);
  }
  EXPECT_EQ(ReadTextFile(NativeFileName(first.GetPath())), "xy");
  std::filesystem::remove(NativeFileName(first.GetPath()));
  std::filesystem::remove(NativeFileName(second.GetPath()));
}

TEST(FailureLogHeader, HasEveryLineInOrder) {
  Win32FileLoc loc(4, "dk-header-test.txt", false);
  // The name is set before the header is written and cleared afterwards, so later tests see an
  // empty name.
  SetApplicationName("headertest");
  {
    StringOutputFile out(loc);
    ASSERT_EQ(out.Open(0), kNoErr);
    // The literal is split so that the hex escape stays one length byte, 4; written as one piece,
    // the escape would take the following hex letters into itself.
    WriteFailureLogHeader(out, reinterpret_cast<const uint8*>("\x04" "desc"), "unit.cpp");
  }
  const std::string text = ReadTextFile(NativeFileName(loc.GetPath()));
  SetApplicationName("");
  ASSERT_EQ(text.rfind("####\n#Date: ", 0), 0u) << text;
  // The first 12 characters are "####\n#Date: ", so the date line ends at the next newline; more
  // than 8 characters before it stand for a date and a time.
  const size_t afterDate = text.find('\n', 12);
  ASSERT_NE(afterDate, std::string::npos);
  EXPECT_GT(afterDate, 12u + 8);  // a date and a time
  // OSName and OSVers come out empty, and AppName, Version and AppKind all show the application
  // name.
  EXPECT_EQ(text.substr(afterDate + 1),
            "#Desc: desc\n#RCS: unit.cpp\n#OSName: \n#OSVers: \n#AppName: headertest\n#Version: headertest\n"
            "#AppKind: headertest\n");
  std::filesystem::remove(NativeFileName(loc.GetPath()));
}

TEST(DumpLeakInfo, WritesTheLeakFileOnlyAboveTheAllowance) {
  Win32FileLoc loc(4, "dk-leakinfo-test.txt", false);
  const std::filesystem::path file = NativeFileName(loc.GetPath());
  std::filesystem::remove(file);
  AllocTracker tracker;
  tracker.Start(3);
  char a[8] = "leak-a";
  char b[8] = "leak-b";
  tracker.Record(a, sizeof a, "x.cpp", 10);
  tracker.Record(b, sizeof b, "y.cpp", 20);

  // Two records against an allowance of 2 write no file; against an allowance of 1, the file lists
  // both records and their count.
  DumpLeakInfo(&tracker, 2, "Test Leaks", "dk-leakinfo-test.txt");
  EXPECT_FALSE(std::filesystem::exists(file));

  DumpLeakInfo(&tracker, 1, "Test Leaks", "dk-leakinfo-test.txt");
  const std::string text = ReadTextFile(file);
  EXPECT_NE(text.find("** List of currently allocated Test Leaks"), std::string::npos) << text;
  EXPECT_NE(text.find("File x.cpp"), std::string::npos);
  EXPECT_NE(text.find("File y.cpp"), std::string::npos);
  EXPECT_NE(text.find("\n2 Test Leaks\n"), std::string::npos);
  // Both records are forgotten before the arrays on the stack go away.
  tracker.Forget(a);
  tracker.Forget(b);
  std::filesystem::remove(file);
}

}  // namespace
