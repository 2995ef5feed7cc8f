// The file manager on both targets: the error table, name checks, Windows names, file
// operations, name operations and their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "files/filemanager.h"
#include "filetestfolder.h"
#include "paths/tests/pstr_testing.h"
#include "services/services.h"
#include "time/abstime.h"

namespace {

namespace faults = dk::osfiles::testing;

// Starts the file manager service once before any test runs; a failure stops the setup.
class FileManagerEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(gFileManagerService.Start(), kNoErr); }
};
[[maybe_unused]] testing::Environment* const gFileEnvironment =
    testing::AddGlobalTestEnvironment(new FileManagerEnvironment);

// Arms a fault for its lifetime; the destructor disarms it, so failures left over by an early exit
// never reach the next case.
struct FaultScope {
  FaultScope(faults::Call call, int32 skip, int32 count, uint32 error) { faults::FailCalls(call, skip, count, error); }
  ~FaultScope() { faults::StopFailing(); }
};

TEST(FileManager, WindowsErrorTable) {
  // Windows error numbers paired with the MgErr each must give; several errors share a code.
  const std::vector<std::pair<uint32, MgErr>> table = {
      {2, 7}, {3, 7}, {21, 7}, {53, 7}, {267, 7}, {5, 8},   {33, 8},  {8, 2},  {32, 5},
      {80, 10}, {183, 10}, {87, 1}, {123, 1}, {158, 1}, {112, 9}, {0, 6}, {145, 6}, {1117, 6},
  };
  for (const auto& [error, expected] : table) EXPECT_EQ(FMErrFromWindowsError(error), expected) << error;
  // 32 is the sharing violation; read through the thread's last error, it gives kFileOpenErr, the
  // 5 the table expects.
  dk::osfiles::SetLastError(32);
  EXPECT_EQ(FMErrFromLastError(), kFileOpenErr);
}

TEST(FileManager, NameValidation) {
  struct Case {
    std::string name;
    int32 flags;
    std::string chars;
  };
  // "nul." keeps only the trailing-dot flag because the device compare sees the dot; bytes above
  // 127, as in "\xE9t\xE9", raise no flag.
  const std::vector<Case> cases = {
      {"report.txt", 0, ""},
      {"name.", kFNameTrailingDot, ""},
      {"a?b*c", kFNameBadChars, "?*"},
      {"x:y\"<>|/\\", kFNameBadChars, ":\"<>|/\\"},
      {"com7", kFNameDevice, ""},
      {"LPT1", kFNameDevice, ""},
      {"aux", kFNameDevice, ""},
      {"Clock$", kFNameDevice, ""},
      {"com10", 0, ""},
      {"com", 0, ""},
      {"console", 0, ""},
      {"nul.", kFNameTrailingDot, ""},
      {"\xE9t\xE9", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out starts empty because FValidateNameChars appends to it.
    char out[64] = "";
    EXPECT_EQ(FValidateNameChars(PStrOf(c.name).data(), out), c.flags);
    EXPECT_EQ(std::string(out), c.chars);
  }
}

TEST(FileManager, WindowsNamesOfPaths) {
  struct Case {
    std::string path;
    MgErr err;
    std::string name;
  };
  // The 200-plus-56 case fails with kIoErr, the code the too-long error set by FPathToOSName maps
  // to; the 256-byte element fails earlier, as a bad argument.
  const std::vector<Case> cases = {
      {"C:\\dir\\file", kNoErr, "C:\\dir\\file"},
      {"c:", kNoErr, "c:\\"},
      {"\\\\srv\\share\\x", kNoErr, "\\\\srv\\share\\x"},
      {"\\\\srv\\share", kNoErr, "\\\\srv\\share\\"},
      {"dir\\file", kArgErr, ""},
      {"", kArgErr, ""},
      {"CC:\\x", kArgErr, ""},
      {"C:\\dir\\com7", kArgErr, ""},
      {"C:\\aux\\x", kArgErr, ""},
      {"C:\\dir\\a?b", kArgErr, ""},
      {"C:\\dir.\\x", kArgErr, ""},
      // 259 characters fit; 260 do not, and an element longer than 255 is no file name.
      {"C:\\" + std::string(200, 'n') + "\\" + std::string(55, 'm'), kNoErr,
       "C:\\" + std::string(200, 'n') + "\\" + std::string(55, 'm')},
      {"C:\\" + std::string(200, 'n') + "\\" + std::string(56, 'm'), kIoErr, ""},
      {"C:\\" + std::string(256, 'n'), kArgErr, ""},
      {std::string("C:\\dir\\a\0b", 10), kArgErr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    OwnedPath p(c.path);
    // Filled with "junk" so each failing case shows the name cleared to empty.
    char name[kOSNameSize + 4] = "junk";
    EXPECT_EQ(FPathToOSName(p.get(), name, 0), c.err);
    EXPECT_EQ(std::string(name), c.name);
  }
}

TEST(FileManager, ReadWriteSeekAndSize) {
  FileTestFolder folder;
  OwnedPath path(folder.Name("data.bin"));
  FMFile f = nullptr;
  ASSERT_EQ(FMCreate(&f, path.get(), 0666, kFMReadWrite, kFMDenyNone, 0, 0, 0, 0), kNoErr);
  int32 n = -1;
  // A zero-byte write with no buffer succeeds and reports 0.
  EXPECT_EQ(FMWrite(f, 0, &n, nullptr), kNoErr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(FMWrite(f, 20, &n, "0123456789abcdefghij"), kNoErr);
  EXPECT_EQ(n, 20);
  int32 size = 0, position = 0;
  EXPECT_EQ(FGetEOF(f, &size), kNoErr);
  EXPECT_EQ(size, 20);

  char buffer[16] = {};
  EXPECT_EQ(FMSeek(f, -4, kFMFromEnd), kNoErr);
  // Only 4 bytes lie past position 16, so the read stops short with kEofErr and still reports
  // them.
  EXPECT_EQ(FMRead(f, 10, &n, buffer), kEofErr);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(buffer, 4), "ghij");

  // Seeking 5 past the end fails, and the position stays at 20, where the read ended.
  EXPECT_EQ(FMSeek(f, 5, kFMFromEnd), kEofErr);
  EXPECT_EQ(FMTell(f, &position), kNoErr);
  EXPECT_EQ(position, 20);
  // A seek before the start fails too; the position then reads 0.
  EXPECT_EQ(FMSeek(f, -1, kFMFromStart), kEofErr);
  EXPECT_EQ(FMTell(f, &position), kNoErr);
  EXPECT_EQ(position, 0);
  // 3 and then 2 from the current position reach 5, so the read gives "567".
  EXPECT_EQ(FMSeek(f, 3, kFMFromCurrent), kNoErr);
  EXPECT_EQ(FMSeek(f, 2, kFMFromCurrent), kNoErr);
  EXPECT_EQ(FMRead(f, 3, &n, buffer), kNoErr);
  EXPECT_EQ(std::string(buffer, 3), "567");
  {
    CapturedDebugOutput out;
    EXPECT_EQ(FMSeek(f, 2, 9), kNoErr);  // an unknown mode seeks from the start
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_NE(out.lines[0].find("FMSeek: Unknown mode (9)"), std::string::npos);
  }
  int64 p64 = 0;
  EXPECT_EQ(FMTell64(f, &p64), kNoErr);
  // Mode 9 sought 2 from the start.
  EXPECT_EQ(p64, 2);

  // Above the position, the position stays; below it, the position is the new end.
  EXPECT_EQ(FMSetEOF(f, 30), kNoErr);
  // Setting the end to 30, above position 2, left the position at 2.
  EXPECT_EQ(FMTell(f, &position), kNoErr);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(FGetEOF(f, &size), kNoErr);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(FMSeek(f, 25, kFMFromStart), kNoErr);
  // The position 25 lies past the new end 10, so it becomes 10.
  EXPECT_EQ(FMSetEOF64(f, 10), kNoErr);
  EXPECT_EQ(FMTell(f, &position), kNoErr);
  EXPECT_EQ(position, 10);
  // A negative end is refused.
  EXPECT_EQ(FMSetEOF(f, -1), kArgErr);
  EXPECT_EQ(FMFlush(f), kNoErr);
  EXPECT_EQ(FMClose(f), kNoErr);
  // Bytes 20 to 29 added by the extension were cut off again by the end at 10, leaving the first
  // ten characters written.
  EXPECT_EQ(folder.ReadFile("data.bin"), "0123456789");

  // Every call given a null file refuses it with kArgErr.
  for (MgErr err : {FMClose(nullptr), FMRead(nullptr, 1, &n, buffer), FMWrite(nullptr, 1, &n, buffer),
                    FMSeek(nullptr, 0, 1), FMTell(nullptr, &position), FGetEOF(nullptr, &size),
                    FMSetEOF(nullptr, 0), FMFlush(nullptr)}) {
    EXPECT_EQ(err, kArgErr);
  }
}

// A read or a write that the file's access mode does not allow is refused as access denied,
// and moves nothing.
TEST(FileManager, TransferOutsideTheAccessModeIsDenied) {
  FileTestFolder folder;
  folder.WriteFile("data.bin", "0123456789");
  OwnedPath path(folder.Name("data.bin"));
  struct Case {
    int32 access;
    bool create;  // FMCreate (replacing the file) rather than FMOpen
    bool write;   // the refused transfer: a write, else a read
  };
  // Each case opens or replaces the file in one access mode and tries the transfer that mode
  // lacks: a write on kFMRead, a read on kFMWrite or kFMWriteTruncate.
  const Case cases[] = {
      {kFMRead, false, true}, {kFMWrite, false, false}, {kFMWriteTruncate, false, false},
      {kFMWrite, true, false}, {kFMRead, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.access) + (c.create ? " create" : " open") + (c.write ? " write" : " read"));
    // Rewritten each time, since kFMWriteTruncate and FMCreate empty it.
    folder.WriteFile("data.bin", "0123456789");
    FMFile f = nullptr;
    ASSERT_EQ(c.create ? FMCreate(&f, path.get(), 0666, c.access, kFMDenyNone, 0, 1, 0, 0)
                       : FMOpen(&f, path.get(), c.access, kFMDenyNone),
              kNoErr);
    char buffer[4] = {'w', 'x', 'y', 'z'};
    int32 n = -1;
    EXPECT_EQ(c.write ? FMWrite(f, 4, &n, buffer) : FMRead(f, 4, &n, buffer), kPermErr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(FMClose(f), kNoErr);
  }
  // A write-only file still writes, and a read-only one still reads.
  folder.WriteFile("data.bin", "0123456789");
  FMFile f = nullptr;
  ASSERT_EQ(FMOpen(&f, path.get(), kFMWrite, kFMDenyNone), kNoErr);
  // A null count pointer is accepted.
  EXPECT_EQ(FMWrite(f, 2, nullptr, "AB"), kNoErr);
  EXPECT_EQ(FMClose(f), kNoErr);
  ASSERT_EQ(FMOpen(&f, path.get(), kFMRead, kFMDenyNone), kNoErr);
  char buffer[10];
  int32 n = 0;
  EXPECT_EQ(FMRead(f, 10, &n, buffer), kNoErr);
  // "AB" overwrote the first two bytes; opening with kFMWrite did not truncate the rest.
  EXPECT_EQ(std::string(buffer, 10), "AB23456789");
  EXPECT_EQ(FMClose(f), kNoErr);
}

TEST(FileManager, OpenAndCreateModesAndFailures) {
  FileTestFolder folder;
  folder.WriteFile("old.txt", "old contents");
  std::filesystem::create_directory(folder.Native("sub"));
  OwnedPath old(folder.Name("old.txt"));
  FMFile f = nullptr;

  // With 0 as its seventh argument, FMCreate refuses an existing file with kDupPathErr and leaves
  // f null; with 1 it replaces the file.
  EXPECT_EQ(FMCreate(&f, old.get(), 0, kFMWrite, kFMDenyNone, 0, 0, 0, 0), kDupPathErr);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(FMOpen(&f, old.get(), kFMWriteTruncate, kFMDenyNone), kNoErr);
  EXPECT_EQ(FMClose(f), kNoErr);
  // kFMWriteTruncate emptied the file on open.
  EXPECT_EQ(folder.ReadFile("old.txt"), "");
  EXPECT_EQ(FMCreate(&f, old.get(), 0, kFMWrite, kFMDenyNone, 0, 1, 0, 0), kNoErr);
  EXPECT_EQ(FMWrite(f, 3, nullptr, "new"), kNoErr);
  EXPECT_EQ(FMClose(f), kNoErr);
  EXPECT_EQ(folder.ReadFile("old.txt"), "new");

  struct Case {
    std::string text;
    int32 access, deny;
    MgErr err;
  };
  // The drive alone, such as "C:"; opening it gives kArgErr.
  const std::string drive = folder.Name().substr(0, 2);
  const std::vector<Case> cases = {
      {folder.Name("missing.txt"), kFMRead, kFMDenyNone, kNotFoundErr},
      {folder.Name("missing\\x.txt"), kFMRead, kFMDenyNone, kNotFoundErr},
      {folder.Name("sub"), kFMRead, kFMDenyNone, kPermErr},  // a directory opened as a file
      {drive, kFMRead, kFMDenyNone, kArgErr},
      {folder.Name("old.txt"), 4, kFMDenyNone, kArgErr},
      {folder.Name("old.txt"), kFMRead, 3, kArgErr},
      {folder.Name("com7"), kFMRead, kFMDenyNone, kArgErr},
      {folder.Name("aux\\x"), kFMRead, kFMDenyNone, kArgErr},
      {folder.Name("what?"), kFMRead, kFMDenyNone, kArgErr},
      {folder.Name("old.txt."), kFMRead, kFMDenyNone, kArgErr},
      {"old.txt", kFMRead, kFMDenyNone, kArgErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OwnedPath p(c.text);
    // f is set to a non-null value so the check below shows every failed FMOpen clears it.
    f = reinterpret_cast<FMFile>(&f);
    EXPECT_EQ(FMOpen(&f, p.get(), c.access, c.deny), c.err);
    EXPECT_EQ(f, nullptr);
  }
  OwnedPath device(folder.Name("com7"));
  EXPECT_EQ(FMCreate(&f, device.get(), 0, kFMWrite, kFMDenyNone, 0, 1, 0, 0), kArgErr);
  // FMCreate refuses kFMWriteTruncate even for a file it may replace.
  EXPECT_EQ(FMCreate(&f, old.get(), 0, kFMWriteTruncate, kFMDenyNone, 0, 1, 0, 0), kArgErr);
}

// A sharing violation is tried again after 50 ms, three attempts in all; no other failure is.
TEST(FileManager, OpenRetriesOnlySharingViolations) {
  FileTestFolder folder;
  folder.WriteFile("shared.txt", "s");
  OwnedPath p(folder.Name("shared.txt"));
  struct Case {
    int32 failures;
    uint32 error;
    MgErr err;
    int32 attemptsLeft;  // injected failures that were never reached
  };
  // Traced: 2 failures let the third attempt succeed; 3 use up every attempt; 4 leave one failure
  // unused; an access-denied failure is not retried, so one of its 2 is left.
  const std::vector<Case> cases = {
      {2, 32, kNoErr, 0},
      {3, 32, kFileOpenErr, 0},
      {4, 32, kFileOpenErr, 1},
      {2, 5, kPermErr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + " x " + std::to_string(c.error));
    FaultScope fault(faults::Call::kOpen, 0, c.failures, c.error);
    FMFile f = nullptr;
    EXPECT_EQ(FMOpen(&f, p.get(), kFMRead, kFMDenyNone), c.err);
    if (f) FMClose(f);
    // What is left of the injected failures shows how many attempts were made.
    int32 left = 0;
    // Each probe fails while injected failures remain, using one up; the first success ends the
    // count, and 5 bounds it.
    while (left < 5) {
      FMFile probe = dk::osfiles::Open(folder.Name("shared.txt").c_str(), dk::osfiles::kAccessRead,
                                       dk::osfiles::kShareRead | dk::osfiles::kShareWrite,
                                       dk::osfiles::Disposition::kOpenExisting);
      if (probe) {
        dk::osfiles::Close(probe);
        break;
      }
      ++left;
    }
    EXPECT_EQ(left, c.attemptsLeft);
  }
}

TEST(FileManager, ExistsRemoveAndMove) {
  FileTestFolder folder;
  folder.WriteFile("a.txt", "a");
  std::filesystem::create_directory(folder.Native("dir"));
  OwnedPath file(folder.Name("a.txt")), dir(folder.Name("dir")), missing(folder.Name("nothing"));
  // A path with no element counts as a directory: FExists gives 2 for it, as for a folder.
  OwnedPath relative("a.txt"), noElement("");
  EXPECT_EQ(FExists(file.get()), 1);
  EXPECT_EQ(FExists(dir.get()), 2);
  EXPECT_EQ(FExists(missing.get()), 0);
  EXPECT_EQ(FExists(relative.get()), 0);
  EXPECT_EQ(FExists(noElement.get()), 2);
  // A plain file gives 1, not kNoErr.
  EXPECT_EQ(FCheckDirectory(file.get()), 1);
  EXPECT_EQ(FCheckDirectory(dir.get()), kNoErr);
  EXPECT_EQ(FCheckDirectory(missing.get()), kNotFoundErr);

  OwnedPath moved(folder.Name("dir\\b.txt"));
  EXPECT_EQ(FMove(file.get(), moved.get()), kNoErr);
  EXPECT_EQ(FExists(file.get()), 0);
  EXPECT_EQ(folder.ReadFile("dir\\b.txt"), "a");
  folder.WriteFile("c.txt", "c");
  OwnedPath c(folder.Name("c.txt"));
  // A move onto an existing file is refused, as the platform layer never replaces one.
  EXPECT_EQ(FMove(c.get(), moved.get()), kDupPathErr);
  EXPECT_EQ(FMove(relative.get(), moved.get()), kArgErr);

  EXPECT_EQ(FRemove(missing.get()), kNotFoundErr);
  EXPECT_NE(FRemove(dir.get()), kNoErr);  // not empty
  EXPECT_EQ(FRemove(moved.get()), kNoErr);
  // The current folder inside the directory is moved off it first.
  std::filesystem::create_directory(folder.Native("dir\\inner"));
  const std::filesystem::path before = std::filesystem::current_path();
  // The process sits inside the folder being removed; FRemove moves it up to the parent first,
  // which the check of after shows.
  std::filesystem::current_path(folder.Native("dir\\inner"));
  OwnedPath inner(folder.Name("dir\\inner"));
  const MgErr removed = FRemove(inner.get());
  const std::filesystem::path after = std::filesystem::current_path();
  std::filesystem::current_path(before);
  EXPECT_EQ(removed, kNoErr);
  EXPECT_EQ(after, folder.Native("dir"));
  EXPECT_EQ(FRemove(dir.get()), kNoErr);
  EXPECT_EQ(FExists(dir.get()), 0);
}

TEST(FileManager, CopyIntoAnExistingFile) {
  FileTestFolder folder;
  std::string big(20000, '\0');
  // A repeating a-to-z pattern, so a misplaced block would show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  folder.WriteFile("src.txt", big);
  folder.WriteFile("dst.txt", std::string(30000, 'x'));
  OwnedPath src(folder.Name("src.txt")), dst(folder.Name("dst.txt")), none(folder.Name("none.txt"));
  // The longer destination, 30000 bytes, is cut to the copy's 20000.
  EXPECT_EQ(FCopyIntoWin32(src.get(), dst.get(), 1), kNoErr);
  EXPECT_EQ(folder.ReadFile("dst.txt"), big);  // cut at the end of the copy

  EXPECT_EQ(FCopyIntoWin32(src.get(), none.get(), 1), kNotFoundErr);
  // A missing destination is not created by the copy.
  EXPECT_FALSE(std::filesystem::exists(folder.Native("none.txt")));
  EXPECT_EQ(FCopyIntoWin32(none.get(), dst.get(), 1), kNotFoundErr);
  OwnedPath drive(folder.Name().substr(0, 2));
  EXPECT_EQ(FCopyIntoWin32(drive.get(), dst.get(), 1), kArgErr);
}

// Every failure on the way closes both files.
TEST(FileManager, CopyFailuresCloseBothFiles) {
  FileTestFolder folder;
  folder.WriteFile("src.txt", std::string(20000, 's'));
  folder.WriteFile("dst.txt", "d");
  OwnedPath src(folder.Name("src.txt")), dst(folder.Name("dst.txt"));
  struct Case {
    faults::Call call;
    int32 skip;
    uint32 error;
    MgErr err;
  };
  // A skip of 1 lets the first call of that kind through: the source opens but the destination
  // fails, or the first read or write works and the second fails; 5 gives kPermErr, 112
  // kDiskFullErr, and 6 on a close kIoErr.
  const std::vector<Case> cases = {
      {faults::Call::kOpen, 1, 5, kPermErr},    // the destination cannot be opened
      {faults::Call::kRead, 1, 5, kIoErr},      // the second read fails
      {faults::Call::kWrite, 1, 112, kDiskFullErr},
      {faults::Call::kSetEnd, 0, 5, kPermErr},
      {faults::Call::kClose, 0, 6, kIoErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    // The open-file count before and after must match, which holds even when a close fails, since
    // the failed close still closes.
    const int32 open = faults::OpenFileCount();
    {
      // One call fails after the skip; the copy's other calls go through.
      FaultScope fault(c.call, c.skip, 1, c.error);
      EXPECT_EQ(FCopyIntoWin32(src.get(), dst.get(), 0), c.err);
    }
    EXPECT_EQ(faults::OpenFileCount(), open);
  }
}

// A system write that succeeds taking nothing ends FMWrite with "disk full" rather than
// being asked again for ever.
TEST(FileManager, WriteThatTakesNothingIsDiskFull) {
  FileTestFolder folder;
  OwnedPath path(folder.Name("data.bin"));
  FMFile f = nullptr;
  ASSERT_EQ(FMCreate(&f, path.get(), 0666, kFMReadWrite, kFMDenyNone, 0, 1, 0, 0), kNoErr);
  int32 n = -1;
  {
    // Once the injected calls run out, a write that kept asking would go through.
    FaultScope fault(faults::Call::kWriteTakesNothing, 0, 1000, 0);
    EXPECT_EQ(FMWrite(f, 4, &n, "abcd"), kDiskFullErr);
  }
  // Nothing was taken, so 0 bytes are reported and the file stays empty.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(FMClose(f), kNoErr);
  EXPECT_EQ(folder.ReadFile("data.bin"), "");
}

TEST(FileManager, ResolveCaseTakesTheStoredNameOnly) {
  FileTestFolder folder;
  std::filesystem::create_directory(folder.Native("SubDir"));
  folder.WriteFile("SubDir\\MixedCase.TXT", "m");
  folder.WriteFile("SubDir\\other.txt", "o");
  // Each element is looked up ignoring case and replaced by the name as stored, for the folder as
  // well as the file.
  OwnedPath p(folder.Name("subdir\\mixedcase.txt"));
  EXPECT_EQ(FResolveCase(p.get()), kNoErr);
  EXPECT_EQ(p.Text(), folder.Name("SubDir\\MixedCase.TXT"));

  // Wildcards are refused, and the path is left as it was.
  for (const char* bad : {"SubDir\\Mixed*.TXT", "SubDir\\?ixedCase.TXT", "SubDir\\o*"}) {
    SCOPED_TRACE(bad);
    OwnedPath wild(folder.Name(bad));
    const std::string before = wild.Text();
    EXPECT_EQ(FResolveCase(wild.get()), kArgErr);
    EXPECT_EQ(wild.Text(), before);
  }
  OwnedPath missing(folder.Name("SubDir\\absent.txt"));
  EXPECT_EQ(FResolveCase(missing.get()), kNotFoundErr);
  OwnedPath relative("a\\b");
  EXPECT_EQ(FResolveCase(relative.get()), kArgErr);
}

TEST(FileManager, TempFolderModInfoAndUMask) {
  // Any absolute path serves; FGetTempDir replaces it.
  OwnedPath temp("C:\\");
  EXPECT_EQ(FGetTempDir(temp.get()), kNoErr);
  EXPECT_EQ(FCheckDirectory(temp.get()), kNoErr);
  EXPECT_EQ(FGetTempDir(nullptr), kArgErr);

  FileTestFolder folder;
  folder.WriteFile("m.txt", "m");
  OwnedPath m(folder.Name("m.txt"));
  uint32 modified = 0;
  int32 readOnly = 7;
  EXPECT_EQ(FGetModInfo(m.get(), nullptr, &modified, &readOnly), kNoErr);
  // The modification time is in seconds and must lie within a minute of now.
  EXPECT_NEAR(static_cast<double>(modified), static_cast<double>(SecondsNow()), 60.0);
  EXPECT_EQ(readOnly, 0);
  FMFile f = nullptr;
  ASSERT_EQ(FMOpen(&f, m.get(), kFMRead, kFMDenyNone), kNoErr);
  uint32 fromFile = 0;
  EXPECT_EQ(FGetModInfo(nullptr, f, &fromFile, nullptr), kNoErr);
  EXPECT_EQ(fromFile, modified);
  FMClose(f);
  OwnedPath none(folder.Name("none.txt")), root("");
  EXPECT_EQ(FGetModInfo(none.get(), nullptr, &modified, &readOnly), kNotFoundErr);
  // A path with no element succeeds, with a time of 0.
  EXPECT_EQ(FGetModInfo(root.get(), nullptr, &modified, &readOnly), kNoErr);
  EXPECT_EQ(modified, 0u);

  // Only the permission bits 0777 survive the mask, and applying it a second time changes nothing
  // more.
  const int32 masked = FMApplyUMask(0777);
  EXPECT_EQ(masked & ~0777, 0);
  EXPECT_EQ(FMApplyUMask(masked), masked);
}

}  // namespace
