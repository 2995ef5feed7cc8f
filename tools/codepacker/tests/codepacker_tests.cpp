// codepacker run as a program: its command line, the ".dsb" it writes, "-vi" and "-r"; and
// the packing in this process under fault injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/filemanager.h"
#include "files/osfiles.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "packoptions.h"
#include "paths/fpath.h"
#include "resources/resmanager.h"
#include "resources/rsrcformat.h"
#include "runprogram.h"
#include "services/memoryfull.h"
#include "services/services.h"

namespace fs = std::filesystem;

namespace {

// The program's usage text plus the newline PackerPrintLine writes after it, so the expected
// stderr can be built from it.
constexpr char kUsage[] =
    "# Usage - codepacker -c <code name> [<any of the following arguments>]\n"
    "\t-t <type>\tType of external code\n"
    "\t-d <directory>\tGive directory of the code\n"
    "\t-v <version>\tSet the DKSB version\n"
    "\t-r <resource file>\n"
    "\t-vi <vi>\n\n";

using dk::rsrc::FourCC;

// The file type of the program files the tests make. codepacker never reads it; the system's
// own containers are of type 'DKSB' with creator 'DRVK'.
constexpr uint32 kProgramFileType = FourCC("DKSB");

// The whole file as bytes; a file that can't be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// One resource of a container, as the tests compare them.
struct Res {
  uint32 type;
  int32 id;
  std::string name;
  std::string data;
  // Defaulted equality compares type, id, name and data, so EXPECT_EQ on vectors compares every
  // field of each element in order.
  bool operator==(const Res&) const = default;
};

// Prints the type as its four bytes in memory order, followed by id, name and data size, for
// readable failure messages.
std::ostream& operator<<(std::ostream& os, const Res& r) {
  return os << std::string(reinterpret_cast<const char*>(&r.type), 4) << " " << r.id << " '" << r.name << "' "
            << r.data.size() << " bytes";
}

// Goes through ProgramFileName and FTextToPath; gives nullptr on failure. The caller releases the
// path.
Path MakePath(const fs::path& p) {
  Path out = nullptr;
  const std::string text = ProgramFileName(p.string());
  return FTextToPath(text.c_str(), static_cast<int32>(text.size()), &out) == kNoErr ? out : nullptr;
}

// Every resource of a container file, by type in the type list's order; empty on failure.
std::vector<Res> ReadContainer(const fs::path& file) {
  std::vector<Res> out;
  Path path = MakePath(file);
  ResRefnum refnum = 0;
  // A file that won't open as a container gives an empty list.
  if (ROpenFile(path, 1, &refnum, nullptr, nullptr) != kNoErr) {
    FReleasePath(&path);
    return out;
  }
  int32 types = 0;
  RCountTypes(refnum, &types);
  for (int32 t = 1; t <= types; ++t) {
    uint32 type = 0;
    int32 count = 0;
    RGetIndType(refnum, &type, t);
    RCount(refnum, type, &count);
    for (int32 i = 1; i <= count; ++i) {
      DSHandle h = nullptr;
      if (RGetInd(refnum, type, i, &h) != kNoErr) continue;
      Res r{};
      uint8 name[256] = {0};
      RGetInfo(h, &r.id, &r.type, name);
      // The length-prefixed name becomes a std::string of name[0] bytes.
      r.name.assign(reinterpret_cast<char*>(name + 1), name[0]);
      r.data.assign(reinterpret_cast<char*>(*h), DSHandleByteSize(h));
      out.push_back(r);
    }
  }
  RCloseFile(refnum);
  FReleasePath(&path);
  return out;
}

// Writes a container holding the given resources.
void MakeContainer(const fs::path& file, uint32 fileType, const std::vector<Res>& resources) {
  Path path = MakePath(file);
  // An ASSERT failure returns from this helper only, so the calling test goes on with whatever was
  // written.
  ASSERT_EQ(RCreateFile(path, 1, FourCC("DRVK"), fileType, 0644), kNoErr);
  ResRefnum refnum = 0;
  ASSERT_EQ(ROpenFile(path, 0, &refnum, nullptr, nullptr), kNoErr);
  for (const Res& r : resources) {
    DSHandle h = DSNewHandle(static_cast<uint32>(r.data.size()));
    std::memcpy(*h, r.data.data(), r.data.size());
    uint8 name[256];
    name[0] = static_cast<uint8>(r.name.size());
    std::memcpy(name + 1, r.name.data(), r.name.size());
    ASSERT_EQ(RAdd(h, refnum, r.type, r.id, name), kNoErr);
  }
  ASSERT_EQ(RCloseFile(refnum), kNoErr);
  FReleasePath(&path);
}

// Starts the managers once for the whole test program, as PackerMain does, for the tests that call
// PackerMain in this process.
class Managers : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallMemoryFullRecorder();
    gMemoryManagerService.Start();
    gPathManagerService.Start();
    gFileManagerService.Start();
    gResourceManagerService.Start();
  }
  void TearDown() override { gResourceManagerService.Stop(); }
};
// Registered at static initialization, so the environment is in place before any test runs; gtest
// owns the object.
const auto* const gManagers = ::testing::AddGlobalTestEnvironment(new Managers);

class Codepacker : public ::testing::Test {
 protected:
  // Each test gets its own folder named after the test. It is emptied first and then holds the
  // 5-byte library five.dll, "ABCDE".
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("codepacker-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAll(dir_ / "five.dll", "ABCDE");
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are added back before removal, so the folder can be deleted even if its
    // permissions were narrowed. Errors are ignored.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Runs the built program as a separate process, with its own path as argv[0].
  ProgramRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), me_);
    return RunProgram(args);
  }
  std::string Dir() const { return ProgramFileName(dir_.string()); }
  std::string File(const char* name) const { return ProgramFileName((dir_ / name).string()); }
  // The exact success line, with the newline PackerPrintLine adds.
  std::string Created(const char* type, const char* name) const {
    return std::string("Dravik resource file, type '") + type + "', name '" + name + ".dsb', created properly.\n";
  }

  const std::string me_ = ProgramPath(CODEPACKER_PROGRAM);
  fs::path dir_;
};

TEST_F(Codepacker, CommandLineMessagesAndExitCodes) {
  const std::string dir = Dir();
  const std::string longName(kPackerMaxNameLength + 1, 'n');
  struct Case {
    std::vector<std::string> args;
    std::string message;  // after the program's name and ": "
    bool usage;
    int exitCode;
  };
  // Some cases traced through PackerMain. "-C" matches "-c", so it is a second name, and the
  // message quotes the option. An empty "-v" value has length 0, not 1. "'X" gives the type "X
  // ". A trailing "-d" reports the missing directory. longName has 252 characters. "absent" has no
  // .dll, so PackerBuild returns 1, which is printed, and the exit code is 2.
  const Case cases[] = {
      {{}, "needs a -c [code name] option\n", true, 1},
      {{"a", "b"}, "multiple name arguments not allowed \"b\".\n", false, 1},
      {{"-c", "a", "-C", "b"}, "multiple name arguments not allowed \"-C\".\n", false, 1},
      {{"-V", "12", "-c", "five"}, "version must be one digit \"12\".\n", false, 1},
      {{"-v", "", "-c", "five"}, "version must be one digit \"\".\n", false, 1},
      {{"-c", "five", "-"}, "\"-\" is not an option.\n", true, 1},
      {{"-x", "-c", "five"}, "\"-x\" is not an option.\n", true, 1},
      {{"-c", "five", "-t", "DKSB"}, "External subroutines are no longer supported\n", true, 1},
      {{"-c", "five", "-t", "cin"}, "has an unrecognized type 'cin '\n", true, 1},
      {{"-c", "five", "-T", "'X"}, "has an unrecognized type 'X   '\n", true, 1},
      {{"-c", "five", "-d"}, "needs a -d [code directory] option\n", true, 1},
      {{"-c"}, "option \"-c\" needs a value.\n", true, 1},
      {{"-c", "five", "-VI"}, "option \"-VI\" needs a value.\n", true, 1},
      {{"-c", "five", "-r"}, "option \"-r\" needs a value.\n", true, 1},
      {{"-c", "five", "-t"}, "option \"-t\" needs a value.\n", true, 1},
      {{"-c", "five", "-v"}, "option \"-v\" needs a value.\n", true, 1},
      {{"-c", longName, "-d", dir}, "code name longer than 251 characters\n", true, 1},
      {{"-c", "absent", "-d", dir}, "error building resource file: 1\n", false, 2},
      {{"-C", "five", "-D", dir, "-T", "'DRVR'", "-V", "3"}, "", false, 0},
      {{"five", "-d", dir, "-t", "DRVR"}, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun run = Run(c.args);
    std::string expected;
    // Every success case uses type DRVR and the name five.
    if (c.exitCode == 0) {
      expected = Created("DRVR", "five");
    } else {
      expected = me_ + ": " + c.message + (c.usage ? kUsage : "");
    }
    EXPECT_EQ(run.errorText, expected);
    EXPECT_EQ(run.exitCode, c.exitCode);
  }
}

// Without "-d", the directory text is the current folder plus a backslash, here the test folder.
TEST_F(Codepacker, DefaultDirectoryIsTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  const ProgramRun run = Run({"-c", "five"});
  fs::current_path(previous);
  EXPECT_EQ(run.errorText, Created("CIN ", "five"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "five.dsb"));
}

// A 5-byte library gives the same file on every target, byte for byte.
TEST_F(Codepacker, FiveByteLibraryGivesTheGoldenFile) {
  // Compares the bytes with the fixture, then the resources: PLAT "i386" and DKSB "ABCDE", both id
  // 0 and named five.
  const ProgramRun run = Run({"-c", "five", "-d", Dir()});
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(ReadAll(dir_ / "five.dsb"), ReadAll(fs::path(CODEPACKER_FIXTURES) / "five.dsb"));
  const std::vector<Res> expected = {{FourCC("PLAT"), 0, "five", "i386"}, {FourCC("DKSB"), 0, "five", "ABCDE"}};
  EXPECT_EQ(ReadContainer(dir_ / "five.dsb"), expected);
}

TEST_F(Codepacker, ProgramFileGetsTheNewCodeResource) {
  struct Case {
    const char* storedName;
    bool plat;
    bool lisb;
    int32 expectedPlatId;
  };
  // Each program file starts with DKSB 7 under storedName, and optionally PLAT 9 and LIsb 3. The
  // new PLAT takes id 9 when one was replaced and 0 otherwise. LIsb is gone, TEXT is kept, and
  // DKSB keeps id 7. The "FiVe" case shows that the code resource is found by name regardless of
  // case.
  const Case cases[] = {
      {"five", true, false, 9},
      {"FiVe", false, false, 0},
      {"five", true, true, 9},
  };
  const Res text{FourCC("TEXT"), 1, "notes", "keep me"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storedName) + (c.plat ? " PLAT" : "") + (c.lisb ? " LIsb" : ""));
    std::vector<Res> old = {{FourCC("DKSB"), 7, c.storedName, "old code"}, text};
    if (c.plat) old.push_back({FourCC("PLAT"), 9, c.storedName, "i386"});
    if (c.lisb) old.push_back({FourCC("LIsb"), 3, c.storedName, "links"});
    MakeContainer(dir_ / "prog.vi", kProgramFileType, old);

    const ProgramRun run = Run({"-c", "five", "-d", Dir(), "-vi", File("prog.vi")});
    EXPECT_EQ(run.errorText, Created("CIN ", "five"));
    EXPECT_EQ(run.exitCode, 0);
    std::vector<Res> got = ReadContainer(dir_ / "prog.vi");
    const std::vector<Res> expected = {
        {FourCC("TEXT"), 1, "notes", "keep me"},
        {FourCC("PLAT"), c.expectedPlatId, "five", "i386"},
        {FourCC("DKSB"), 7, "five", "ABCDE"},
    };
    // Both lists are sorted by type, because the test does not fix the order of types in the
    // rewritten file.
    std::sort(got.begin(), got.end(), [](const Res& a, const Res& b) { return a.type < b.type; });
    std::vector<Res> sorted = expected;
    std::sort(sorted.begin(), sorted.end(), [](const Res& a, const Res& b) { return a.type < b.type; });
    EXPECT_EQ(got, sorted);
    // After the move the working copy is gone, and with "-vi" no .dsb is written to the directory.
    EXPECT_FALSE(fs::exists(dir_ / "prog.vi.cpnew"));
    EXPECT_FALSE(fs::exists(dir_ / "five.dsb"));
  }
}

TEST_F(Codepacker, ProgramFileWithoutTheCodeResourceIsLeftAlone) {
  // The program file holds a DKSB only under another name, so the lookup fails. The run exits with
  // 2 and the lookup's error, and the file stays byte for byte the same.
  MakeContainer(dir_ / "prog.vi", kProgramFileType, {{FourCC("DKSB"), 7, "other", "old code"}});
  const std::string before = ReadAll(dir_ / "prog.vi");
  const ProgramRun run = Run({"-c", "five", "-d", Dir(), "-vi", File("prog.vi")});
  EXPECT_EQ(run.errorText, me_ + ": error building resource file: 15\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(ReadAll(dir_ / "prog.vi"), before);
  EXPECT_FALSE(fs::exists(dir_ / "prog.vi.cpnew"));
}

TEST_F(Codepacker, FurtherResourcesAreCopied) {
  // The "-r" file's PLAT 0 and DKSB 0 clash with the ones just added and are skipped. Only STR 5
  // is copied, keeping its id and name.
  MakeContainer(dir_ / "other.dsb", FourCC("DKSB"),
                {{FourCC("PLAT"), 0, "other", "i386"}, {FourCC("DKSB"), 0, "other", "XYZ"}, {FourCC("STR "), 5, "s", "hi"}});
  const ProgramRun run = Run({"-c", "five", "-d", Dir(), "-r", File("other.dsb")});
  EXPECT_EQ(run.errorText, Created("CIN ", "five"));
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<Res> expected = {
      {FourCC("PLAT"), 0, "five", "i386"}, {FourCC("DKSB"), 0, "five", "ABCDE"}, {FourCC("STR "), 5, "s", "hi"}};
  EXPECT_EQ(ReadContainer(dir_ / "five.dsb"), expected);
}

// Names as a user of the target types them (natively, absolute POSIX names) reach the same
// files as their Windows forms, on every road of the program.
TEST_F(Codepacker, TypedFileNamesReachTheirFiles) {
  // Each case names files in TypedFileName's form, and "-d" works with or without a trailing
  // separator. A missing "-r" or "-vi" file fails the build with kNotFoundErr as the printed
  // number.
  const Res plat{FourCC("PLAT"), 0, "five", "i386"};
  const Res code{FourCC("DKSB"), 0, "five", "ABCDE"};
  const Res copied{FourCC("STR "), 5, "s", "hi"};
  MakeContainer(dir_ / "other.dsb", FourCC("DKSB"), {copied});
  auto typed = [&](const char* name) { return TypedFileName((dir_ / name).string()); };
  const std::string dir = typed("");
  const std::string dirNoSlash = TypedFileName(dir_.string());
  struct Case {
    std::vector<std::string> args;
    int32 buildError;  // 0: success
    const char* result;  // the file that holds the resources
    std::vector<Res> resources;
  };
  const Case cases[] = {
      {{"-c", "five", "-d", dir}, 0, "five.dsb", {plat, code}},
      {{"-c", "five", "-d", dirNoSlash}, 0, "five.dsb", {plat, code}},
      {{"-c", "five", "-d", dir, "-r", typed("other.dsb")}, 0, "five.dsb", {plat, code, copied}},
      {{"-c", "five", "-d", dir, "-vi", typed("prog.vi")}, 0, "prog.vi", {{FourCC("DKSB"), 7, "five", "ABCDE"}, plat}},
      {{"-c", "five", "-d", dir, "-r", typed("absent.dsb")}, kNotFoundErr, nullptr, {}},
      {{"-c", "five", "-d", dir, "-vi", typed("absent.vi")}, kNotFoundErr, nullptr, {}},
  };
  auto byType = [](std::vector<Res> list) {
    std::sort(list.begin(), list.end(), [](const Res& a, const Res& b) { return a.type < b.type; });
    return list;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Every case starts with no five.dsb and a fresh program file holding DKSB 7 named five.
    fs::remove(dir_ / "five.dsb");
    MakeContainer(dir_ / "prog.vi", kProgramFileType, {{FourCC("DKSB"), 7, "five", "old code"}});
    const ProgramRun run = Run(c.args);
    if (c.buildError == 0) {
      EXPECT_EQ(run.errorText, Created("CIN ", "five"));
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(byType(ReadContainer(dir_ / c.result)), byType(c.resources));
    } else {
      EXPECT_EQ(run.errorText, me_ + ": error building resource file: " + std::to_string(c.buildError) + "\n");
      EXPECT_EQ(run.exitCode, 2);
    }
  }
}

TEST_F(Codepacker, FurtherFileThatIsNoContainerFailsTheBuild) {
  struct Case {
    std::string bytes;
    int code;
  };
  // The "-r" file is opened only after PLAT and DKSB were added. The error therefore comes from
  // PackerCopyResources and ends the build with exit 2 and the number shown.
  const Case cases[] = {{"short", 4}, {std::string(64, 'x'), 4}, {std::string(64, '\0'), 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    WriteAll(dir_ / "junk.bin", c.bytes);
    const ProgramRun run = Run({"-c", "five", "-d", Dir(), "-r", File("junk.bin")});
    EXPECT_EQ(run.errorText, me_ + ": error building resource file: " + std::to_string(c.code) + "\n");
    EXPECT_EQ(run.exitCode, 2);
  }
}

// With the files it writes kept below the library's size, the closing write fails part way:
// the run ends with the build error and no success message, and a program file stays as it
// was. The watchdog bounds a run that would otherwise never end.
TEST_F(Codepacker, WriteStoppedByTheFileSizeLimitEndsTheRun) {
  // Skipped where no limit can be set. The library is 16 times the 4096-byte limit, so neither the
  // .dsb nor the working copy can be written whole.
  if (!CanLimitFileSize()) GTEST_SKIP() << "no file-size limit on this system";
  constexpr uint64_t kLimit = 4096;
  WriteAll(dir_ / "big.dll", std::string(16 * kLimit, 'b'));
  MakeContainer(dir_ / "prog.vi", kProgramFileType, {{FourCC("DKSB"), 7, "big", "old code"}});
  const std::string before = ReadAll(dir_ / "prog.vi");
  const std::vector<std::vector<std::string>> cases = {
      {me_, "-c", "big", "-d", Dir()},
      {me_, "-c", "big", "-d", Dir(), "-vi", File("prog.vi")},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ProgramRun run = RunProgramWithFileSizeLimit(args, kLimit, 60);
    // timedOut must stay false: the run has to end by itself.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.errorText, me_ + ": error building resource file: 6\n");
    EXPECT_EQ(run.exitCode, 2);
    // In both cases the program file is unchanged and no working copy is left behind.
    EXPECT_EQ(ReadAll(dir_ / "prog.vi"), before);
    EXPECT_FALSE(fs::exists(dir_ / "prog.vi.cpnew"));
  }
}

// A write that fails, at the header or at the closing write, never reports success.
TEST_F(Codepacker, FailingWriteIsNoSuccess) {
  namespace faults = dk::osfiles::testing;
  const std::string dir = Dir();
  MakeContainer(dir_ / "prog.vi", kProgramFileType, {{FourCC("DKSB"), 7, "five", "old code"}});
  const std::string before = ReadAll(dir_ / "prog.vi");
  const std::string vi = File("prog.vi");
  struct Case {
    std::vector<std::string> args;
    int32 skip;
  };
  // Each command runs once with skip 0 and once with skip 1, passed to FailCalls for write calls,
  // so the failing write comes at a different point of the run.
  const Case cases[] = {
      {{"codepacker", "-c", "five", "-d", dir}, 0},
      {{"codepacker", "-c", "five", "-d", dir}, 1},
      {{"codepacker", "-c", "five", "-d", dir, "-vi", vi}, 0},
      {{"codepacker", "-c", "five", "-d", dir, "-vi", vi}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " skip " + std::to_string(c.skip));
    std::vector<char*> argv;
    // argv points into c.args, which outlives the call. PackerMain only reads and copies the
    // strings.
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    testing::internal::CaptureStderr();
    faults::FailCalls(faults::Call::kWrite, c.skip, 1000, 112);
    // PackerMain runs in this process and resets gPackOptions at its start, so the runs don't see
    // each other's options.
    const int32 result = PackerMain(static_cast<int32>(argv.size()), argv.data());
    faults::StopFailing();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 2);
    // A failed run prints the build error and never the success line.
    EXPECT_EQ(text.find("created properly"), std::string::npos) << text;
    EXPECT_NE(text.find("codepacker: error building resource file: "), std::string::npos) << text;
    EXPECT_EQ(ReadAll(dir_ / "prog.vi"), before);
    EXPECT_FALSE(fs::exists(dir_ / "prog.vi.cpnew"));
  }
}

// Heap requests fail from every point of the run on: success is reported only when the file
// was written whole.
TEST_F(Codepacker, OutOfMemoryAtAnyStepIsNoSuccess) {
  MakeContainer(dir_ / "other.dsb", FourCC("DKSB"), {{FourCC("STR "), 5, "s", "hi"}, {FourCC("STR "), 6, "t", "ho"}});
  const std::string dir = Dir();
  const std::string other = File("other.dsb");
  std::vector<std::string> args = {"codepacker", "-c", "five", "-d", dir, "-r", other};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  int succeeded = 0;
  // Each run starts failing heap requests at a later point, up to 80, and the loop stops after
  // three successes. A run must either succeed with four resources (PLAT, DKSB, STR 5, STR 6) or
  // exit with 2 and no success line.
  for (int32 skip = 0; skip < 80 && succeeded < 3; ++skip) {
    SCOPED_TRACE(skip);
    testing::internal::CaptureStderr();
    dk::memory::testing::FailHeapRequests(skip, 1 << 30);
    const int32 result = PackerMain(static_cast<int32>(argv.size()), argv.data());
    dk::memory::testing::StopFailingHeapRequests();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result == 0 || result == 2) << result;
    EXPECT_EQ(text.find("created properly") != std::string::npos, result == 0) << text;
    if (result == 0) {
      ++succeeded;
      EXPECT_EQ(ReadContainer(dir_ / "five.dsb").size(), 4u);
    }
  }
  // At least one run must get far enough to succeed.
  EXPECT_GT(succeeded, 0);
}

}  // namespace
