// runstub as a program: the engine's DLLWinMain gets its instance, command line and a copy of
// the engine's table, and its result is the exit code; each failure shows one message and
// ends with the Windows code.
#include <gtest/gtest.h>

#include <cstring>

#include "locator/enginelocator.h"
#include "shelltest.h"

namespace {

using namespace shelltest;

// The key of the engine version that runstub looks for.
constexpr char kRunstubEngineKey[] = "SOFTWARE\\Kelvaro\\Dravik Run-Time\\8.6";

// What one run of runstub leaves behind: its exit code, the messages it reported, and the command
// line DLLWinMain logged.
struct ShellRun {
  DWORD exitCode = 0;
  std::vector<ReportedMessage> messages;
  std::string commandLine;
};

class RunstubTest : public ::testing::Test {
 protected:
  // The fixture removes leftovers and deletes Path so that only the engine copied beside runstub
  // can be found.
  void SetUp() override {
    RemoveTree(root_);
    MakeFolder(root_ + "\\pf");
    registryPath_.Delete();
  }
  void TearDown() override { RemoveTree(root_); }

  // Runs runstub from a folder of its own that holds the engine file given (none: no engine).
  ShellRun Start(const std::string& engineFile, const std::string& arguments) {
    // runstub gets a folder of its own, so an engine copied there is found by the program-folder
    // step.
    std::string folder = root_ + "\\app";
    CopyInto(WinPath(RUNSTUB_PROBE_FILE), folder);
    if (!engineFile.empty()) CopyInto(engineFile, folder, "dkrt.dll");
    std::string log = root_ + "\\messages.log", winMainLog = root_ + "\\winmain.log";
    // The child inherits these variables because CreateProcessA receives no environment of its
    // own; they are restored when Start returns.
    ScopedEnvironment messageLog("DK_SHELL_MESSAGE_LOG", log.c_str());
    ScopedEnvironment commandLog("DKRT_WINMAIN_LOG", winMainLog.c_str());
    ScopedEnvironment programFiles("ProgramFiles", (root_ + "\\pf").c_str());
    std::string program = folder + "\\runstub.exe";
    // The program is quoted so that a space in the path does not split it from the arguments.
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ShellRun run;
    // CreateProcessA may modify the command line, so a writable buffer is passed.
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      ADD_FAILURE() << "cannot start " << program << ": " << GetLastError();
      return run;
    }
    // A minute is allowed; if runstub is still running, the exit code read below is not the final
    // one.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The message log is read only after the process has ended; it is never cleared between runs.
    run.messages = ReadMessages(log);
    run.commandLine = ReadFile(winMainLog);
    return run;
  }

  std::string root_ = TestRoot("runstub");
  ScopedRegistryValue registryPath_{kRunstubEngineKey, "Path"};
};

TEST_F(RunstubTest, HandsTheRunToDLLWinMain) {
  // DLLWinMain answers -2 unless runstub's DKRTTable is a copy of its own and -3 unless it
  // gets runstub's instance; else the number its command line starts with.
  const char* arguments = "37 alpha \"beta gamma\"";
  // The exit code must be 37, and the logged command line must be the arguments alone, without the
  // program's name.
  ShellRun run = Start(WinPath(DKRT86_FILE), arguments);
  EXPECT_EQ(run.exitCode, 37u);
  EXPECT_EQ(run.commandLine, arguments);
  EXPECT_TRUE(run.messages.empty());
}

TEST_F(RunstubTest, EachFailureShowsOneMessageAndEndsWithItsCode) {
  if (!UserLanguageIsEnglish()) GTEST_SKIP() << "the expected texts are the English ones";
  // The version text that every failure message quotes.
  std::string message1 = EnglishMessage1("runstub", "8.6d21");
  std::string notFound = "Unable to locate the Dravik Run-Time Engine.\r\n\r\n" + message1;
  std::string engineCopy = root_ + "\\app\\dkrt.dll";

  // With no engine, the search fails and runstub exits with the not-found code.
  ShellRun none = Start("", "1");
  EXPECT_EQ(none.exitCode, 1157u);
  ASSERT_EQ(none.messages.size(), 1u);
  EXPECT_EQ(none.messages[0].caption, "Dravik");
  EXPECT_EQ(none.messages[0].text, notFound);
  // The app folder is removed between runs so that each run finds only its own engine;
  // messages.log keeps growing, so the counts rise 1 to 4 and each check reads the last entry.
  RemoveTree(root_ + "\\app");

  // An engine whose import is missing reports 126, which counts as not found.
  ShellRun missing = Start(WinPath(DKRT_MISSINGDEP_FILE), "1");
  EXPECT_EQ(missing.exitCode, 126u);
  ASSERT_EQ(missing.messages.size(), 2u);
  EXPECT_EQ(missing.messages[1].text, notFound);
  RemoveTree(root_ + "\\app");

  // A file that is not a library: its load error is neither not-found code, and the message quotes
  // that code.
  std::string damaged = root_ + "\\damaged.dll";
  WriteFile(damaged, "not a library");
  ShellRun bad = Start(damaged, "1");
  EXPECT_NE(bad.exitCode, 0u);
  EXPECT_NE(bad.exitCode, 126u);
  EXPECT_NE(bad.exitCode, 1157u);
  ASSERT_EQ(bad.messages.size(), 3u);
  EXPECT_EQ(bad.messages[2].text, "System error " + std::to_string(bad.exitCode) +
                                      " while loading the Dravik Run-Time Engine (" + engineCopy + ").\r\n\r\n" +
                                      message1);
  RemoveTree(root_ + "\\app");

  // A library without the entry that runstub calls ends with ERROR_PROC_NOT_FOUND and the
  // incompatibility message.
  ShellRun noEntry = Start(WinPath(DKRT_NOENTRY_FILE), "1");
  EXPECT_EQ(noEntry.exitCode, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  ASSERT_EQ(noEntry.messages.size(), 4u);
  EXPECT_EQ(noEntry.messages[3].text, "The version 8.6.0 Dravik Run-Time Engine (" + engineCopy +
                                          ") is not compatible with runstub.\r\n\r\n" + message1);
}

TEST(RunstubResources, CarriesTheApplicationRecordAndArchive) {
  // Loaded as a data file, so none of runstub's code runs and only its resources are read.
  HMODULE file = LoadLibraryExA(WinPath(RUNSTUB_PROBE_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  // Returns the bytes and size of the resource with the given id among resources of type 10, or
  // null when there is none.
  auto bytes = [&](int id, DWORD* size) -> const unsigned char* {
    HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
    if (!found) return nullptr;
    *size = SizeofResource(file, found);
    return static_cast<const unsigned char*>(LockResource(LoadResource(file, found)));
  };
  DWORD size = 0;
  const unsigned char* record = bytes(1, &size);
  ASSERT_NE(record, nullptr);
  // The exact 16 bytes expected in record 1.
  const unsigned char expected[16] = {'A', 'P', 'P', 'B', 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(record, expected, 16), 0);
  const unsigned char* archive = bytes(2, &size);
  ASSERT_NE(archive, nullptr);
  // At least 32 bytes are required before the two signatures at offsets 0 and 8 are compared.
  ASSERT_GE(size, 32u);
  EXPECT_EQ(std::memcmp(archive, "RSRC\r\n", 6), 0);
  EXPECT_EQ(std::memcmp(archive + 8, "DKARDRVK", 8), 0);
  EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr);  // icon group
  EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)), nullptr);  // manifest
  EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)), nullptr);  // version
  FreeLibrary(file);
}

}  // namespace
