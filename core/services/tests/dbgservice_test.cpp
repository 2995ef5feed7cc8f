// DBGService: preferences, log rotation, the log's header and the "dprintf.txt" copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "diagnostics/fileloc.h"
#include "diagnostics_testing.h"
#include "files/osfiles.h"
#include "memory/memory.h"
#include "paths/apppath.h"
#include "paths/fpath.h"
#include "services/appname.h"
#include "services/dbgservice.h"
#include "services/preferences.h"
#include "resources/rsrcformat.h"
#include "services/services.h"

namespace {

// Preference values keyed by name. SetUp clears them, so each test sets only the entries it needs,
// and any absent key makes the reader return kPrefNotFoundErr.
std::map<std::string, int32> gPrefs;

MgErr ReadTestPreference(uint32 type, ConstPStr key, void* value) {
  // The key is a PStr: byte 0 is the length and the characters follow. For example, "\x09"
  // "debugging" gives the nine-character name "debugging".
  const std::string name(reinterpret_cast<const char*>(key + 1), key[0]);
  auto it = gPrefs.find(name);
  if (it == gPrefs.end()) return kPrefNotFoundErr;
  // "Bool" stores one byte, "CPSt" a new handle, and every other type, such as "I32 ", an int32,
  // following the value layouts given for PreferenceReader.
  if (type == dk::rsrc::FourCC("Bool")) {
    *static_cast<uint8*>(value) = static_cast<uint8>(it->second);
  } else if (type == dk::rsrc::FourCC("CPSt")) {  // a count, then "a" and "bc"
    // The 4-byte count 2 is followed by the PStrs "a" (2 bytes) and "bc" (3 bytes), hence 4 + 2 +
    // 3 bytes. The stored int is ignored for this type.
    DSHandle h = DSNewHandle(4 + 2 + 3);
    const uint8 bytes[] = {2, 0, 0, 0, 1, 'a', 2, 'b', 'c'};
    std::memcpy(*h, bytes, sizeof bytes);
    *static_cast<DSHandle*>(value) = h;
  } else {
    *static_cast<int32*>(value) = it->second;
  }
  return kNoErr;
}

std::filesystem::path InTemp(const std::string& name) {
  // The FileLoc is freed on return by the unique_ptr; only its path, converted to a native file
  // name, is kept.
  std::unique_ptr<FileLoc> loc(NewFileLoc(4, name.c_str(), false));
  return NativeFileName(loc->GetPath());
}

class DbgServiceTest : public ::testing::Test {
 protected:
  // Memory and path managers must start, or the test aborts; the file manager's result is not
  // checked. The application name is set before the log names are computed, since the names carry
  // it.
  void SetUp() override {
    ASSERT_EQ(gMemoryManagerService.Start(), kNoErr);
    ASSERT_EQ(gPathManagerService.Start(), kNoErr);
    gFileManagerService.Start();
    SetApplicationName("dbgservicetest");
    // The reader already installed is saved so that TearDown can put it back.
    oldReader_ = SetPreferenceReader(&ReadTestPreference);
    gPrefs.clear();
    current_ = InTemp(DbgCurrentLogName());
    previous_ = InTemp(DbgPreviousLogName());
  }
  void TearDown() override {
    // DBG is stopped even in tests that never started it. Both logs are then removed, with errors
    // swallowed through error_code so a missing file is not a failure.
    gDBGService.Stop();
    SetPreferenceReader(oldReader_);
    SetApplicationName("");
    std::error_code ec;
    std::filesystem::remove(current_, ec);
    std::filesystem::remove(previous_, ec);
  }
  PreferenceReader oldReader_ = nullptr;
  std::filesystem::path current_;
  std::filesystem::path previous_;
};

TEST_F(DbgServiceTest, WithoutAReaderNoPreferenceIsFound) {
  // Without a reader, the lookup fails and leaves 77 in place; after the test reader is installed
  // with "debugging" = 5, the same call gives kNoErr and 5.
  SetPreferenceReader(nullptr);
  const uint8 key[] = "\x09" "debugging";
  int32 value = 77;
  EXPECT_EQ(CfgGetDefault(dk::rsrc::FourCC("I32 "), key, &value), kPrefNotFoundErr);
  EXPECT_EQ(value, 77);
  SetPreferenceReader(&ReadTestPreference);
  gPrefs = {{"debugging", 5}};
  EXPECT_EQ(CfgGetDefault(dk::rsrc::FourCC("I32 "), key, &value), kNoErr);
  EXPECT_EQ(value, 5);
}

TEST_F(DbgServiceTest, LogNamesCarryThePrefix) {
  EXPECT_EQ(DbgCurrentLogName(), "dksb_dbgservicetest__cur.txt");
  EXPECT_EQ(DbgPreviousLogName(), "dksb_dbgservicetest__log.txt");
}

TEST_F(DbgServiceTest, RotatesTheLogsAndWritesTheHeader) {
  // Start is expected to move the current log to the previous name, replacing "run before", and to
  // write a fresh current log.
  std::ofstream(current_) << "last run";
  std::ofstream(previous_) << "run before";
  ASSERT_EQ(gDBGService.Start(), kNoErr);
  EXPECT_EQ(ReadTextFile(previous_), "last run");
  const std::string log = ReadTextFile(current_);
  // rfind from position 0 is a starts-with check on the header.
  EXPECT_EQ(log.rfind("####\n#Date: ", 0), 0u) << log;
  // The OS lines are empty here, and the name, version and kind lines all show the application
  // name; the header ends with two blank lines.
  const std::string tail = "#OSName: \n#OSVers: \n#AppName: dbgservicetest\n#Version: dbgservicetest\n"
                           "#AppKind: dbgservicetest\n\n\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(log.find("#Desc"), std::string::npos);
  EXPECT_TRUE(DbgState().log.created);
  EXPECT_EQ(DbgState().log.promoteWarnings, 0);
  EXPECT_NE(DbgState().mutex, nullptr);
}

TEST_F(DbgServiceTest, ReadsThePreferences) {
  // DebugLogSkipList goes through the "CPSt" branch, so its 1 only marks it present and the
  // reader's fixed handle supplies "a" and "bc".
  gPrefs = {{"createLogFile", 1}, {"debugging", 1}, {"DebugLogSkipList", 1}, {"MaxDWarnsLogged", 17},
            {"promoteDWarnInternals", 0}, {"DPrintfToFile", 1}};
  ASSERT_EQ(gDBGService.Start(), kNoErr);
  const DbgServiceState& state = DbgState();
  EXPECT_EQ(state.debugging, 1);
  EXPECT_EQ(state.debugKeys, 0);
  EXPECT_EQ(state.log.logSkipList, (std::vector<std::string>{"a", "bc"}));
  EXPECT_TRUE(state.log.dialogSkipList.empty());
  EXPECT_EQ(state.log.maxWarningsLogged, 17);
  // With promoteDWarnInternals set to 0, promoteWarnings is expected to be 2, whereas it is 0 when
  // the key is absent.
  EXPECT_EQ(state.log.promoteWarnings, 2);
  // The copy in the program's folder gets the same text as the log.
  Path folder = FEmptyPath(nullptr);
  ASSERT_EQ(AppFolder(folder), kNoErr);
  uint8 name[] = "\x0b" "dprintf.txt";
  ASSERT_EQ(FAppendName(folder, name), kNoErr);
  // The path is released right after conversion. The handle's bytes are copied into a std::string
  // before the handle is disposed.
  DSHandle text = FPathToCStrHandle(folder);
  FReleasePath(&folder);
  std::string prints(reinterpret_cast<const char*>(*text));
  DSDisposeHandle(text);
  const std::string copy = ReadTextFile(NativeFileName(prints));
  EXPECT_EQ(copy, ReadTextFile(current_));
  EXPECT_FALSE(copy.empty());
  std::error_code ec;
  // The copy lies outside the temporary folder, which TearDown does not clean, so it is removed
  // here.
  std::filesystem::remove(NativeFileName(prints), ec);
}

TEST_F(DbgServiceTest, NoLogWhenThePreferenceSaysSo) {
  std::ofstream(current_) << "last run";
  gPrefs = {{"createLogFile", 0}};
  // created is sampled before Start because an earlier test may have set it. With createLogFile 0,
  // Start must leave it, the current log and the absent previous log all unchanged.
  const bool before = DbgState().log.created;
  ASSERT_EQ(gDBGService.Start(), kNoErr);
  EXPECT_EQ(ReadTextFile(current_), "last run");
  EXPECT_FALSE(std::filesystem::exists(previous_));
  EXPECT_EQ(DbgState().log.created, before);
}

}  // namespace
