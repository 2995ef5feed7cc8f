// The engine search: its order, each step's forms, the bounds of every value read, and that
// the current directory is never searched.
#include <gtest/gtest.h>

#include <cstring>

#include "locator/enginelocator.h"
#include "shelltest.h"

namespace {

using namespace dk::shells;
using namespace shelltest;

// The version passed to every search; the registry key and the program-files tail below end in the
// same number, so a change here has to reach all three.
constexpr char kVersion[] = "9.9";
// The key whose Path value the search reads after the program's own folder.
constexpr char kLocatorEngineKey[] = "SOFTWARE\\Kelvaro\\Dravik Run-Time\\9.9";
// The key whose ProgramFilesDir value is read when the ProgramFiles variable is absent, as
// ProgramFilesFallsBackToRegistryThenDefault shows.
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
// Appended to the program-files folder to form the last folder the search tries.
constexpr char kProgramFilesTail[] = "\\Kelvaro\\Shared\\Dravik Run-Time\\9.9";

class LocatorTest : public ::testing::Test {
 protected:
  // Leftovers of an earlier run are removed first so that they cannot satisfy a step, and Path is
  // deleted so the registry step finds nothing unless a test sets it; registryPath_ puts back the
  // machine's own value when it is destroyed.
  void SetUp() override {
    RemoveTree(root_);
    MakeFolder(root_ + "\\prog");
    MakeFolder(root_ + "\\pf");
    registryPath_.Delete();
  }
  void TearDown() override { RemoveTree(root_); }

  // The search only checks that a file of the library's name exists, so any content will do;
  // loading this file fails, which LoadGivesTheModuleOrTheLoadError relies on.
  void PlaceEngine(const std::string& folder) {
    MakeFolder(folder);
    WriteFile(folder + "\\dkrt.dll", "engine");
  }
  void WriteIni(const std::string& value) {
    // The ini is named after the program with its last four characters replaced, so Tool.exe gets
    // Tool.ini beside it.
    WriteFile(program_.substr(0, program_.size() - 4) + ".ini", "[DKRT]\r\nDLLPath=" + value + "\r\n");
  }
  std::int32_t Find(std::string* path) {
    char out[kPathChars];
    // The buffer is filled with 'x' so that a result left unterminated or only partly written
    // shows in the compared string.
    std::memset(out, 'x', sizeof out);
    std::int32_t result = findRuntimeEngineFor(program_.c_str(), kEngineLibrary, out, kVersion);
    *path = out;
    return result;
  }

  // The members are initialised in declaration order, and root_ must come first because the three
  // paths below are built from it.
  std::string root_ = TestRoot("locator");
  std::string program_ = root_ + "\\prog\\Tool.exe";
  std::string programFiles_ = root_ + "\\pf" + kProgramFilesTail;
  // Takes the machine's current Path value on construction and restores it on destruction, so a
  // test may set or delete it freely.
  ScopedRegistryValue registryPath_{kLocatorEngineKey, "Path"};
  // Points the program-files step into the test's own tree for every test of this fixture.
  ScopedEnvironment programFilesVariable_{"ProgramFiles", (root_ + "\\pf").c_str()};
};

TEST_F(LocatorTest, TriesIniOwnFolderRegistryProgramFilesInThatOrder) {
  // The four places are listed in search order: ini, program folder, registry, program files.
  const std::string places[] = {root_ + "\\ini", root_ + "\\prog", root_ + "\\reg", programFiles_};
  for (const std::string& place : places) PlaceEngine(place);
  WriteIni(places[0]);
  registryPath_.SetText(places[2]);
  std::string path;
  // Each pass deletes the engine that was just found, so the next pass can only succeed at the
  // following step.
  for (const std::string& place : places) {
    ASSERT_EQ(Find(&path), 0) << place;
    EXPECT_EQ(path, place + "\\dkrt.dll");
    DeleteFileA(path.c_str());
  }
  // With every copy gone the search fails, and the buffer holds the bare library name.
  EXPECT_EQ(Find(&path), kErrorDllNotFound);
  EXPECT_EQ(path, "dkrt.dll");
}

struct StepCase {
  const char* name;
  const char* ini;           // DLLPath, with "@" standing for the test's folder; none: no ini
  DWORD registryType;        // 0: no registry value
  const char* registry;      // the value, "@" as above
  const char* engineFolder;  // below the test's folder
  const char* expected;      // the folder found, below the test's folder; none: program files
};

// Replaces every '@' with root, so "@\\ini\\" becomes root + "\\ini\\".
std::string Expand(const char* text, const std::string& root) {
  std::string s = text;
  for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, root);
  return s;
}

class StepTest : public LocatorTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, FindsTheEngineOrMovesOn) {
  const StepCase& c = GetParam();
  // Only the RegistryExpanded case uses this variable, and it checks that %DK_LOCATOR_ROOT% is
  // expanded before the folder is tried.
  ScopedEnvironment rootVariable("DK_LOCATOR_ROOT", root_.c_str());
  // Program files always holds an engine, so a step that is skipped falls through to it; a null
  // expected means exactly that.
  PlaceEngine(programFiles_);
  PlaceEngine(root_ + "\\" + c.engineFolder);
  // A directory named like the library must not count as the engine.
  MakeFolder(root_ + "\\dironly\\dkrt.dll");
  if (c.ini) WriteIni(Expand(c.ini, root_));
  // The binary value is written with its terminator, so it differs from the text case only in its
  // type.
  if (c.registryType == REG_BINARY) {
    std::string bytes = Expand(c.registry, root_);
    registryPath_.Set(REG_BINARY, bytes.c_str(), static_cast<DWORD>(bytes.size() + 1));
  } else if (c.registryType) {
    registryPath_.SetText(Expand(c.registry, root_), c.registryType);
  }
  std::string path;
  ASSERT_EQ(Find(&path), 0);
  std::string expected = c.expected ? root_ + "\\" + c.expected : programFiles_;
  EXPECT_EQ(path, expected + "\\dkrt.dll");
}

// Longer than the 260-byte path buffer.
const std::string kLong(300, 'a');
// With its terminator it fills all 260 bytes, which leaves no room to append the library's name.
const std::string k259(259, 'b');

// Each case is named after its name field. A relative ini or registry value such as "engine" is
// resolved against the program's folder; a root-relative or drive-relative value is skipped rather
// than resolved.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(
        StepCase{"IniTrailingBackslash", "@\\ini\\", 0, nullptr, "ini", "ini\\"},
        StepCase{"IniRelativeToProgram", "engine", 0, nullptr, "prog\\engine", "prog\\engine"},
        StepCase{"IniFolderWithoutLibrary", "@\\empty", 0, nullptr, "other", nullptr},
        StepCase{"IniDirectoryNamedLikeLibrary", "@\\dironly", 0, nullptr, "other", nullptr},
        StepCase{"IniRootRelativeSkipped", "\\ini", 0, nullptr, "ini", nullptr},
        StepCase{"IniDriveRelativeSkipped", "Z:ini", 0, nullptr, "ini", nullptr},
        StepCase{"IniTooLongSkipped", kLong.c_str(), 0, nullptr, "other", nullptr},
        StepCase{"RegistryText", nullptr, REG_SZ, "@\\reg", "reg", "reg"},
        StepCase{"RegistryExpanded", nullptr, REG_EXPAND_SZ, "%DK_LOCATOR_ROOT%\\reg", "reg", "reg"},
        StepCase{"RegistryRelativeToProgram", nullptr, REG_SZ, "regrel", "prog\\regrel", "prog\\regrel"},
        StepCase{"RegistryOtherTypeSkipped", nullptr, REG_BINARY, "@\\reg", "reg", nullptr},
        StepCase{"RegistryTooLongSkipped", nullptr, REG_SZ, kLong.c_str(), "other", nullptr},
        StepCase{"RegistryFullBufferSkipped", nullptr, REG_SZ, k259.c_str(), "other", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that fills all 260 bytes of the buffer with no terminator is terminated, not read
// past, and names no folder that holds the engine.
TEST_F(LocatorTest, UnterminatedRegistryValueIsBounded) {
  PlaceEngine(programFiles_);
  std::string bytes(kPathChars, 'c');
  // The size has no room for a terminator, so all kPathChars bytes are 'c'.
  registryPath_.Set(REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
  std::string path;
  ASSERT_EQ(Find(&path), 0);
  EXPECT_EQ(path, programFiles_ + "\\dkrt.dll");
}

TEST_F(LocatorTest, ProgramFilesFallsBackToRegistryThenDefault) {
  // Removes the variable that the fixture set, so the step has to fall back.
  ScopedEnvironment noVariable("ProgramFiles", nullptr);
  ScopedRegistryValue programFilesDir(kWindowsKey, "ProgramFilesDir");
  std::string path;

  programFilesDir.SetText(root_ + "\\pfdir");
  PlaceEngine(root_ + "\\pfdir" + kProgramFilesTail);
  ASSERT_EQ(Find(&path), 0);
  EXPECT_EQ(path, root_ + "\\pfdir" + kProgramFilesTail + "\\dkrt.dll");

  programFilesDir.Delete();
  // The built-in default used when neither the variable nor the registry value exists.
  std::string builtIn = std::string("c:\\Program Files") + kProgramFilesTail;
  PlaceEngine(builtIn);
  EXPECT_EQ(Find(&path), 0);
  EXPECT_EQ(path, builtIn + "\\dkrt.dll");
  // This folder lies outside the test root, so TearDown would not remove it.
  RemoveTree(builtIn);
}

TEST_F(LocatorTest, NeverSearchesTheCurrentDirectory) {
  std::string current = root_ + "\\cwd";
  PlaceEngine(current);
  PlaceEngine(current + "\\sub");
  // The current directory is saved and later restored because it is process-wide.
  char old[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
  // Relative to the program's folder this names prog\sub, which holds no engine; only a search of
  // the current directory would find cwd\sub.
  WriteIni("sub");
  registryPath_.SetText(".\\sub");
  // A relative program-files folder would also resolve against the current directory.
  ScopedEnvironment relativeProgramFiles("ProgramFiles", "sub");
  std::string path;
  std::int32_t result = Find(&path);
  char none[kPathChars];
  // Without a program there is no own folder to try, and a relative step must still not fall back
  // to the current directory.
  std::int32_t withoutProgram = findRuntimeEngineFor(nullptr, kEngineLibrary, none, kVersion);
  // Restored before the checks, because a folder that is a process's current directory cannot be
  // removed by TearDown.
  SetCurrentDirectoryA(old);
  EXPECT_EQ(result, kErrorDllNotFound) << path;
  EXPECT_EQ(withoutProgram, kErrorDllNotFound) << none;
}

TEST_F(LocatorTest, FolderHasLibraryChecksTheFileAndItsRoom) {
  PlaceEngine(root_ + "\\prog");
  MakeFolder(root_ + "\\dironly\\dkrt.dll");
  // Each folder paired with whether folderHasLibrary should report the library there.
  const struct {
    std::string folder;
    bool expected;
  } cases[] = {
      {"", false},
      {"prog", false},
      {root_ + "\\dironly", false},
      {root_ + "\\prog", true},
      {root_ + "\\prog\\", true},
      {root_ + "\\" + std::string(kPathChars - root_.size() - 5, 'd'), false},
  };
  for (const auto& c : cases) {
    char folder[kPathChars];
    // folderHasLibrary is given a writable buffer, so each case is copied into one of full size.
    std::strcpy(folder, c.folder.c_str());
    EXPECT_EQ(folderHasLibrary(folder, kEngineLibrary), c.expected) << c.folder;
    // The last case is kPathChars - 4 characters long (root, a backslash and the d's), so only
    // three more fit before the terminator, too few for the library's name; the buffer must come
    // back unchanged.
    if (c.folder.size() + std::strlen(kEngineLibrary) >= static_cast<size_t>(kPathChars)) {
      EXPECT_EQ(std::string(folder), c.folder) << "a name that does not fit is not appended";
    }
  }
}

TEST_F(LocatorTest, LoadGivesTheModuleOrTheLoadError) {
  // A sentinel that shows whether the call wrote the handle.
  ModuleHandle module = reinterpret_cast<ModuleHandle>(1);
  char path[kPathChars] = "untouched";
  // With no engine anywhere, nothing is written to the handle or the path.
  EXPECT_EQ(loadRuntimeEngine(kEngineLibrary, &module, path, kVersion), kErrorDllNotFound);
  EXPECT_EQ(module, reinterpret_cast<ModuleHandle>(1));
  EXPECT_STREQ(path, "untouched");

  // The placed file is not a library, so it is found but fails to load: the error is the load's
  // own code, the handle is cleared, and the path names the file that was tried.
  PlaceEngine(root_ + "\\damaged");
  registryPath_.SetText(root_ + "\\damaged");
  std::int32_t error = loadRuntimeEngine(kEngineLibrary, &module, path, kVersion);
  EXPECT_NE(error, 0);
  EXPECT_NE(error, kErrorDllNotFound);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(std::string(path), root_ + "\\damaged\\dkrt.dll");

  std::string engine = WinPath(DKRT86_FILE);
  registryPath_.SetText(engine.substr(0, engine.rfind('\\')));
  ASSERT_EQ(loadRuntimeEngine(kEngineLibrary, &module, path, kVersion), 0);
  ASSERT_NE(module, nullptr);
  // The loaded module must be the very file at that path.
  EXPECT_EQ(ModulePath(static_cast<HMODULE>(module)), engine);
  FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace
