// Where the first call finds the search service: beside the proxy, in the service's Bin folder
// named by the registry, or by name; and the fault raised when it is found nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace seekrelay::testing {
namespace {

constexpr char kServiceKey[] = "SOFTWARE\\Kelvaro\\Ductway";
constexpr char kInstallerKey[] = "SOFTWARE\\Kelvaro\\Common\\Installer";

// Folders of the scratch folder. The registry's folders are "ductway\" and "shared\" in it; the
// test runs in "cwd", so that a relative registry folder would name a folder below "cwd".
constexpr char kBesideProxy[] = "proxy";
constexpr char kPathBin[] = "ductway\\Bin";
constexpr char kSharedBin[] = "shared\\Ductway\\Bin";
constexpr char kHostFolder[] = "host";  // added to the process's library search folders
constexpr char kCurrentDirectory[] = "cwd";
constexpr char kCurrentDirectoryBin[] = "cwd\\Bin";
// Named both by a relative "Path" of "ductway\" and by a zero-length "KVSHAREDDIR".
constexpr char kCurrentDirectoryDuctwayBin[] = "cwd\\ductway\\Bin";
constexpr char kCurrentDirectorySharedBin[] = "cwd\\shared\\Ductway\\Bin";

enum class Stored { Absent, Folder, ZeroLength, Relative };

struct LocationCase {
  const char* name;
  Stored path;          // "Path" of the service key: the scratch folder's "ductway\"
  Stored sharedFolder;  // "KVSHAREDDIR": the scratch folder's "shared\"
  std::vector<const char*> copies;  // folders that hold a copy of the service
  const char* expected;             // the copy the first call loads; null: found nowhere
};

void store(const ScratchRegistryKey& machine, const char* key, const char* value, Stored stored,
           const std::string& folder, const std::string& relative) {
  switch (stored) {
    case Stored::Absent:
      return;
    case Stored::Folder:
      return machine.setText(key, value, folder);
    case Stored::ZeroLength:
      return machine.setBytes(key, value, REG_SZ, "", 0);
    case Stored::Relative:
      return machine.setText(key, value, relative);
  }
}

// What execution continues at when the first call of SkIdOpen raises: a function of the same
// convention and arguments as the service's, with an answer of its own.
uint32_t __stdcall continueOpen(uint32_t first, uint32_t second) {
  const uint32_t arguments[] = {first, second};
  return idqcore::answerFor("continueOpen", arguments, 2);
}

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class ServiceLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ServiceLocationTest, FirstCallLoadsTheServiceFromTheFirstFolderThatHoldsIt) {
  const LocationCase& c = GetParam();
  ScratchFolder scratch;
  ScratchRegistryKey machine;
  store(machine, kServiceKey, "Path", c.path, (scratch.path() / "ductway\\").string(), "ductway\\");
  store(machine, kInstallerKey, "KVSHAREDDIR", c.sharedFolder,
        (scratch.path() / "shared\\").string(), "shared\\");
  const DllDirectoryScope hostFolder(scratch.makeFolder(kHostFolder));
  ServiceCopies copies(scratch);
  for (const char* folder : c.copies) copies.place(folder);
  const CurrentDirectoryScope directory(scratch.makeFolder(kCurrentDirectory));
  const ProxyUnderTest proxy(scratch, machine);

  const ServiceFunction& open = serviceFunction("IdOpen");
  ASSERT_EQ(open.convention, idqcore::Convention::Stdcall);
  ASSERT_EQ(open.argumentCount, 2u);
  const FARPROC forwarder = proxy.forwarder(open.exportName());
  FARPROC* const cell = entryCellOf(forwarder);
  ASSERT_NE(cell, nullptr);
  const DelayLoadFaultCatcher catcher(toProcedure(&continueOpen));
  const std::vector<uint32_t> arguments = {0x0A0B0C0D, 0x01020304};
  const std::filesystem::path directoryBefore = currentDirectory();

  const CheckedCallResult call = checkedCall(forwarder, open, arguments);

  EXPECT_EQ(currentDirectory(), directoryBefore);
  EXPECT_EQ(call.stackBytesReleased, 8);
  EXPECT_TRUE(call.calleeSavedIntact);
  if (c.expected != nullptr) {
    EXPECT_TRUE(catcher.faults().empty());
    EXPECT_EQ(call.result, serviceAnswer(open, arguments));
    const ServiceCopy* loaded = nullptr;
    for (const ServiceCopy& copy : copies.all()) {
      const bool isExpected = copy.path() == scratch.path() / c.expected / "Idqcore2.dll";
      EXPECT_EQ(copy.module() != nullptr, isExpected) << copy.path();
      if (isExpected) loaded = &copy;
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->module(), nullptr);
    EXPECT_EQ(*cell, loaded->procedure(open.serviceName().c_str()));
    EXPECT_EQ(loaded->postDelayLoadCount(), 1u);
    EXPECT_EQ(loaded->releaseAllReferences(), 1) << "references the proxy holds";
  } else {
    const std::vector<DelayLoadFault> faults = catcher.faults();
    ASSERT_EQ(faults.size(), 1u);
    const DelayLoadFault& fault = faults[0];
    EXPECT_EQ(fault.code, 0xC06D007Eu);
    EXPECT_EQ(fault.recordSize, 36u);
    EXPECT_TRUE(insideImage(proxy.module(), fault.descriptor));
    EXPECT_EQ(fault.entryCell, cell);
    EXPECT_EQ(fault.library, "Idqcore2.dll");
    EXPECT_TRUE(fault.importByName);
    EXPECT_EQ(fault.entry, "SkiIdOpen");
    EXPECT_EQ(fault.module, nullptr);
    EXPECT_EQ(fault.lastError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(call.result, continueOpen(arguments[0], arguments[1]));
    for (const ServiceCopy& copy : copies.all()) EXPECT_EQ(copy.module(), nullptr) << copy.path();

    // The cell still leads to the loader, so the next call looks for the library again.
    EXPECT_TRUE(insideImage(proxy.module(), reinterpret_cast<const void*>(*cell)));
    const CheckedCallResult again = checkedCall(forwarder, open, arguments);
    EXPECT_EQ(again.result, call.result);
    EXPECT_EQ(catcher.faults().size(), 2u);
    EXPECT_EQ(currentDirectory(), directoryBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, ServiceLocationTest,
    ::testing::Values(
        LocationCase{"BesideProxyWhateverTheRegistryHolds", Stored::Folder, Stored::Folder,
                     {kBesideProxy, kPathBin, kSharedBin, kHostFolder}, kBesideProxy},
        LocationCase{"PathBinFolder", Stored::Folder, Stored::Absent,
                     {kPathBin, kHostFolder, kCurrentDirectory}, kPathBin},
        LocationCase{"PathBinFolderBeforeSharedOne", Stored::Folder, Stored::Folder,
                     {kPathBin, kSharedBin}, kPathBin},
        LocationCase{"SharedBinFolderWithoutPath", Stored::Absent, Stored::Folder, {kSharedBin},
                     kSharedBin},
        LocationCase{"SharedBinFolderForZeroLengthPath", Stored::ZeroLength, Stored::Folder,
                     {kSharedBin, kCurrentDirectoryBin}, kSharedBin},
        LocationCase{"SharedBinFolderForRelativePath", Stored::Relative, Stored::Folder,
                     {kSharedBin, kCurrentDirectoryDuctwayBin}, kSharedBin},
        LocationCase{"ZeroLengthPathNamesNoFolder", Stored::ZeroLength, Stored::Absent,
                     {kCurrentDirectoryBin}, nullptr},
        LocationCase{"RelativePathNamesNoFolder", Stored::Relative, Stored::Absent,
                     {kCurrentDirectoryDuctwayBin}, nullptr},
        LocationCase{"ZeroLengthSharedFolderNamesNoFolder", Stored::Absent, Stored::ZeroLength,
                     {kCurrentDirectoryDuctwayBin}, nullptr},
        LocationCase{"RelativeSharedFolderNamesNoFolder", Stored::Absent, Stored::Relative,
                     {kCurrentDirectorySharedBin}, nullptr},
        LocationCase{"NoRegistryValueStillBesideProxy", Stored::Absent, Stored::Absent,
                     {kBesideProxy}, kBesideProxy},
        LocationCase{"NoRegistryValueStillByName", Stored::Absent, Stored::Absent, {kHostFolder},
                     kHostFolder},
        LocationCase{"ByNameNeverFromCurrentDirectory", Stored::Absent, Stored::Absent,
                     {kCurrentDirectory}, nullptr},
        LocationCase{"NotFoundAnywhere", Stored::Folder, Stored::Folder, {}, nullptr}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace seekrelay::testing
