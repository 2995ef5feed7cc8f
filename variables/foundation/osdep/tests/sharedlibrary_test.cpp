// SharedLibrary: loading, copies holding references of their own, symbols, and the search of
// bare names, against the stand-in engines.
#include "osdep/sharedlibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "binding/hostruntime.h"
#include "exceptions/oserror.h"
#include "osdep/paths.h"
#include "osdep/tests/testpaths.h"

namespace kv::hbq::osdep {
namespace {

namespace fs = std::filesystem;

using testing::SystemFile;
using testing::Windows;

TEST(SharedLibrary, LoadsFindsSymbolsAndRefusesWhatIsMissing) {
  // With no module loaded, passing true as the second argument gives nullptr, while the
  // one-argument form throws WinError "library not loaded" with OS error 9999.
  SharedLibrary none;
  EXPECT_FALSE(none.IsLoaded());
  EXPECT_EQ(none.GetProcAddress("StrLen", true), nullptr);
  try {
    none.GetProcAddress("StrLen");
    ADD_FAILURE() << "no exception";
  } catch (const WinError& e) {
    EXPECT_STREQ(e.what(), "library not loaded");
    EXPECT_EQ(e.GetOSError(), 9999);
  }
  // Windows() turns the build's Unix path into the Z: drive form that the library takes.
  SharedLibrary engine(Windows(DKFFRT_FILE));
  ASSERT_TRUE(engine.IsLoaded());
  auto strLen = reinterpret_cast<kv::hbq::dk::host::StrLenFn*>(engine.GetProcAddress("StrLen"));
  ASSERT_NE(strLen, nullptr);
  EXPECT_EQ(strLen("abc"), 3);
  // A lookup by WString name must return the same address as the narrow lookup.
  EXPECT_EQ(engine.GetProcAddress(WString(u"StrLen")), reinterpret_cast<void*>(strLen));
  EXPECT_EQ(engine.GetProcAddress("NoSuchEntry", true), nullptr);
  EXPECT_THROW(engine.GetProcAddress("NoSuchEntry"), WinError);
  std::u16string folder(GetModuleDirectory(engine.GetHandle()).view());
  const std::u16string tail = u"\\standins\\dkrt\\";
  ASSERT_GE(folder.size(), tail.size());
  EXPECT_EQ(folder.substr(folder.size() - tail.size()), tail);
  // Failed loads do not throw: a missing name and an empty name both just leave IsLoaded false.
  EXPECT_FALSE(SharedLibrary(WString(u"no-such-library-anywhere")).IsLoaded());
  EXPECT_FALSE(SharedLibrary("").IsLoaded());
}

TEST(SharedLibrary, CopiesHoldAReferenceOfTheirOwn) {
  String narrow(Windows(DKFFRT_FILE));
  // The original is on the heap so it can be deleted while the copies live; StrLen stays callable
  // only if each copy holds its own reference on the module.
  SharedLibrary* original = new SharedLibrary(narrow.c_str());
  ASSERT_TRUE(original->IsLoaded());
  ModuleHandle handle = original->GetHandle();
  SharedLibrary copy(*original);
  SharedLibrary assigned;
  assigned = *original;
  delete original;
  EXPECT_EQ(copy.GetHandle(), handle);
  EXPECT_EQ(assigned.GetHandle(), handle);
  auto strLen = reinterpret_cast<kv::hbq::dk::host::StrLenFn*>(copy.GetProcAddress("StrLen"));
  EXPECT_EQ(strLen("ab"), 2);

  // The same sharing holds for a library opened by wide path, and the copy keeps the same Path.
  SharedLibrary wide(Windows(DKFFRT_FILE));
  SharedLibrary wideCopy(wide);
  EXPECT_EQ(wideCopy.GetHandle(), wide.GetHandle());
  EXPECT_EQ(std::u16string(wideCopy.Path().view()), std::u16string(wide.Path().view()));
}

TEST(SharedLibrary, BareNamesAreNeverLookedForInTheCurrentFolder) {
  // The library file exists only in a temporary folder that becomes the current directory, so
  // loading the bare name must fail while loading by full path works.
  fs::path folder = fs::temp_directory_path() / "dk_cwd_search";
  fs::create_directories(folder);
  fs::path planted = folder / String(PlatformLibraryName("cwdonly.dll")).c_str();
  fs::copy_file(SystemFile(DKFFRT_FILE), planted, fs::copy_options::overwrite_existing);
  fs::path before = fs::current_path();
  fs::current_path(folder);
  SharedLibrary byName(WString(u"cwdonly"));
  // The old current directory is restored right after the load, before any check, so a failing
  // check cannot leave later tests running in the temporary folder.
  fs::current_path(before);
  EXPECT_FALSE(byName.IsLoaded());
  SharedLibrary byPath(Windows(planted.string()));
  EXPECT_TRUE(byPath.IsLoaded());
}

}  // namespace
}  // namespace kv::hbq::osdep
