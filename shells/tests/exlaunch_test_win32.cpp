// exlaunch in a program: the engine it chooses or refuses at load, the programs it registers,
// and its program calls with their inputs, cut outputs and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "shelltest.h"

namespace {

using namespace shelltest;

// The Path value under this key is where the shell looks for its engine; SetUp deletes it, and
// RefusesAnEngineOfAnotherVersionOrNone points it at the folder of the other version's engine.
constexpr char kExlaunchEngineKey[] = "SOFTWARE\\Kelvaro\\Dravik Run-Time\\8.5";

using StatusFn = int(char*, int, HMODULE*);
using SoftwareNameFn = void(char*, int, int*);
using LaunchExampleFn = void(char*, char*, int*);
using ExamplesPathFn = void(char*, int, int*);
using ExampleDescriptionFn = void(char*, char*, int, int*);

// Members are built in declaration order, so root_ exists before log_ and the scoped environment
// values that derive from it; moving root_ lower would build them from an empty string.
class ExlaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an empty root folder, with only the pf folder that ProgramFiles
    // points to.
    RemoveTree(root_);
    MakeFolder(root_ + "\\pf");
    // Removing the log means Messages sees only the reports made during this test.
    DeleteFileA(log_.c_str());
    registryPath_.Delete();
  }
  void TearDown() override { RemoveTree(root_); }

  // Loading runs the shell's engine check at load time; a refused engine makes this return null.
  HMODULE LoadShell() { return LoadLibraryA(WinPath(EXLAUNCH_PROBE_FILE).c_str()); }
  template <typename F>
  F* Export(HMODULE shell, const char* name) {
    // Goes through void* because a function pointer cannot be reinterpret_cast straight from the
    // FARPROC type.
    return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(shell, name)));
  }
  std::vector<ReportedMessage> Messages() { return ReadMessages(log_); }

  std::string root_ = TestRoot("exlaunch");
  std::string log_ = root_ + ".log";
  ScopedRegistryValue registryPath_{kExlaunchEngineKey, "Path"};
  // Messages reads from this log file.
  ScopedEnvironment messageLog_{"DK_SHELL_MESSAGE_LOG", log_.c_str()};
  ScopedEnvironment programFiles_{"ProgramFiles", (root_ + "\\pf").c_str()};
};

// With the engine of its version already loaded, the shell runs its programs through it.
class LoadedEngineTest : public ExlaunchTest {
 protected:
  void SetUp() override {
    ExlaunchTest::SetUp();
    // The engine is loaded before the shell, so the shell finds it already in the process;
    // UsesTheLoadedEngineAndRegistersItsPrograms checks that the module handle it reports is this
    // one.
    engine_ = LoadLibraryA(WinPath(DKRT85_FILE).c_str());
    ASSERT_NE(engine_, nullptr);
    api_ = std::make_unique<EngineApi>(engine_);
    // Clears the engine's call counts, queued failures and canned outputs left over from earlier
    // tests in the same process.
    api_->Reset();
    shell_ = LoadShell();
    ASSERT_NE(shell_, nullptr);
  }
  void TearDown() override {
    // The shell is freed first, because unloading it calls UninitDKClient in the engine, which
    // must still be loaded.
    if (shell_) FreeLibrary(shell_);
    if (engine_) FreeLibrary(engine_);
    ExlaunchTest::TearDown();
  }

  HMODULE engine_ = nullptr;
  HMODULE shell_ = nullptr;
  std::unique_ptr<EngineApi> api_;
};

TEST_F(LoadedEngineTest, UsesTheLoadedEngineAndRegistersItsPrograms) {
  EXPECT_TRUE(Messages().empty());
  char text[16] = "";
  HMODULE module = nullptr;
  // On success the status call returns 0, writes "ready" and gives the engine's module handle.
  EXPECT_EQ(Export<StatusFn>(shell_, "DKDLLStatus")(text, sizeof text, &module), 0);
  EXPECT_STREQ(text, "ready");
  EXPECT_EQ(module, engine_);

  // Four program names, in this order, followed by the shell's own file path as the fifth client
  // name.
  const std::string expected[] = {"SoftwareName.vi", "LaunchExample.vi", "ExamplesPath.vi",
                                  "ExampleDescription.vi", ModulePath(shell_)};
  ASSERT_EQ(api_->ClientNameCount(), 5);
  for (int i = 0; i < 5; ++i) {
    char name[MAX_PATH];
    api_->ClientName(i, name, sizeof name);
    EXPECT_EQ(name, expected[i]);
  }
  EXPECT_EQ(api_->LiveClients(), 1);
  // Nulling shell_ keeps TearDown from freeing the shell a second time.
  FreeLibrary(shell_);
  shell_ = nullptr;
  EXPECT_EQ(api_->CallCount("UninitDKClient"), 1);
  EXPECT_EQ(api_->LiveClients(), 0);
}

TEST_F(LoadedEngineTest, TextOutputsAreCutToTheBufferAndTerminated) {
  api_->SetOutputText(0, 4, "Dravik Example");
  api_->SetOutputNumber(0, 10, 7);
  auto* softwareName = Export<SoftwareNameFn>(shell_, "SoftwareName");
  const struct {
    int length;
    const char* expected;
  } cases[] = {{64, "Dravik Example"}, {15, "Dravik Example"}, {14, "Dravik Exampl"},
               {5, "Drav"},            {1, ""},               {0, "#######"},
               {-3, "#######"}};
  for (const auto& c : cases) {
    char buffer[64] = "#######";
    int error = -1;
    softwareName(buffer, c.length, &error);
    EXPECT_STREQ(buffer, c.expected) << c.length;
    EXPECT_EQ(error, 7);
    // The length is passed to the program exactly as given, even when it is zero or negative.
    EXPECT_EQ(api_->LastInputNumber(0, 5), c.length);
    EXPECT_EQ(api_->LastInputFlags(0, 5), 0);
  }
  int error = -1;
  // A null buffer still gets the error code written back.
  softwareName(nullptr, 10, &error);
  EXPECT_EQ(error, 7);

  api_->SetOutputText(2, 6, "C:\\examples");
  api_->SetOutputNumber(2, 10, 0);
  char path[8];
  // An 8-byte buffer keeps 7 characters of "C:\examples" plus the terminator.
  Export<ExamplesPathFn>(shell_, "ExamplesPath")(path, sizeof path, &error);
  EXPECT_STREQ(path, "C:\\exam");
  EXPECT_EQ(api_->LastInputNumber(2, 5), 8);
  EXPECT_EQ(error, 0);
}

TEST_F(LoadedEngineTest, TextInputsReachTheProgram) {
  auto* launch = Export<LaunchExampleFn>(shell_, "LaunchExample");
  char text[MAX_PATH];
  const struct {
    const char* path;
    const char* command;
  } cases[] = {{"C:\\ex\\first.vi", "run"}, {"C:\\ex\\a much longer example path.vi", nullptr}, {"", "x"}};
  for (const auto& c : cases) {
    int error = -1;
    launch(const_cast<char*>(c.path), const_cast<char*>(c.command), &error);
    EXPECT_EQ(api_->LastInputText(1, 0, text, sizeof text), static_cast<int>(std::strlen(c.path)));
    EXPECT_STREQ(text, c.path);
    const char* command = c.command ? c.command : "";
    EXPECT_EQ(api_->LastInputText(1, 5, text, sizeof text), static_cast<int>(std::strlen(command)));
    EXPECT_STREQ(text, command);
    EXPECT_EQ(api_->LastInputFlags(1, 0), 0);
  }

  api_->SetOutputText(3, 6, "An example");
  // Six bytes give "An ex", five characters plus the terminator.
  char description[6] = "?";
  int error = -1;
  Export<ExampleDescriptionFn>(shell_, "ExampleDescription")(const_cast<char*>("C:\\ex\\d.vi"), description,
                                                              sizeof description, &error);
  EXPECT_STREQ(description, "An ex");
  // "C:\ex\d.vi" has 10 characters.
  EXPECT_EQ(api_->LastInputText(3, 0, text, sizeof text), 10);
}

TEST_F(LoadedEngineTest, FailedReserveOrCallLeavesTheOutputs) {
  api_->SetOutputText(0, 4, "name");
  api_->SetOutputNumber(0, 10, 3);
  auto* softwareName = Export<SoftwareNameFn>(shell_, "SoftwareName");
  char buffer[16] = "keep";
  int error = 12345;

  // When the reserve fails, nothing is called and nothing is released, and both the buffer and the
  // error value keep what they held.
  api_->FailNext("ReserveEPDS", 9);
  softwareName(buffer, sizeof buffer, &error);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(error, 12345);
  EXPECT_EQ(api_->CallCount("CallVIFromDll"), 0);
  EXPECT_EQ(api_->CallCount("ReleaseEPDS"), 0);

  // When the call itself fails, the reserved data is still released exactly once, and the outputs
  // stay as they were.
  api_->FailNext("CallVIFromDll", 4);
  softwareName(buffer, sizeof buffer, &error);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(error, 12345);
  EXPECT_EQ(api_->CallCount("ReleaseEPDS"), 1);
}

TEST_F(ExlaunchTest, AFailedClientStartRefusesTheLoadWithoutUninit) {
  if (!UserLanguageIsEnglish()) GTEST_SKIP() << "the expected texts are the English ones";
  HMODULE engine = LoadLibraryA(WinPath(DKRT85_FILE).c_str());
  ASSERT_NE(engine, nullptr);
  EngineApi api(engine);
  api.Reset();
  // The shell refuses to load when client start fails; since the start never succeeded,
  // UninitDKClient must not run.
  api.FailNext("InitDKClient", 5);
  HMODULE shell = LoadShell();
  EXPECT_EQ(shell, nullptr);
  if (shell) FreeLibrary(shell);
  EXPECT_EQ(api.CallCount("UninitDKClient"), 0);
  std::vector<ReportedMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The version 8.5.1 Dravik Run-Time Engine (" + ModulePath(engine) +
                                  ") is not compatible with exlaunch.\r\n\r\n" + EnglishMessage1("exlaunch", "8.5.1"));
  FreeLibrary(engine);
}

TEST_F(ExlaunchTest, RefusesAnEngineOfAnotherVersionOrNone) {
  if (!UserLanguageIsEnglish()) GTEST_SKIP() << "the expected texts are the English ones";
  std::string message1 = EnglishMessage1("exlaunch", "8.5.1");
  // This assert makes sure no engine is already in the process, so the first load finds none and
  // reports message 2.
  ASSERT_EQ(GetModuleHandleA("dkrt.dll"), nullptr);
  EXPECT_EQ(LoadShell(), nullptr);
  std::string other = WinPath(DKRT86_FILE);
  // The registry now points to the folder of the other version's engine, which is loaded, refused
  // with message 4, and then unloaded again.
  registryPath_.SetText(other.substr(0, other.rfind('\\')));
  EXPECT_EQ(LoadShell(), nullptr);
  EXPECT_EQ(GetModuleHandleA("dkrt.dll"), nullptr) << "the refused engine is unloaded";

  std::vector<ReportedMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "Unable to locate the Dravik Run-Time Engine.\r\n\r\n" + message1);
  EXPECT_EQ(messages[1].text, "The version 8.6.0f21 stand-in e Dravik Run-Time Engine (" + other +
                                  ") is not compatible with exlaunch.\r\n\r\n" + message1);
}

}  // namespace
