// Where the login service finds the security client on Windows: the folder that the registry's
// "Security\1.0" "installDir" names, else the shared folder's "Security" folder, else the
// system's search by name (the program's own folder here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login/libraryinterface.h"
#include "login/tests/login_fixture.h"
#include "osdep/tests/testregistry.h"
#include "thinauth.h"

// Last: its result macros would replace the COM names the headers above declare.
#include <windows.h>

namespace kv::dkhbq::login {
namespace {

namespace reg = kv::hbq::osdep::testing;
namespace thinauth = kv::security::domain::client::thinauth;

constexpr char kSecurityKey[] = "Software\\Kelvaro\\Security\\1.0";
constexpr char kInstallerKey[] = "Software\\Kelvaro\\Common\\Installer";

std::wstring Wide(const WString& text) { return std::wstring(text.c_str(), text.c_str() + text.length()); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class SecurityFolderTest : public testing::LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    root_ = std::wstring(temp) + L"i18a_security_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root_.c_str(), nullptr);
    WString own;
    ASSERT_TRUE(kv::hbq::osdep::ModuleFileName(testing::Thinauth(), &own));
    ownPath_ = Wide(own);
  }
  void TearDown() override {
    reg::DeleteMachineValue(kSecurityKey, "installDir");
    reg::DeleteMachineValue(kInstallerKey, "KVSHAREDDIR");
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
      RemoveDirectoryW(folder->c_str());
    }
    RemoveDirectoryW(root_.c_str());
    LoginFixture::TearDown();
  }
  // A folder below the test's own; with the library, a copy of the security client in it.
  std::wstring Folder(const std::wstring& name, bool withLibrary) {
    std::wstring folder = root_ + L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    folders_.push_back(folder);
    if (withLibrary) {
      std::wstring file = folder + L"\\kvdm_client_thinauth.dll";
      EXPECT_TRUE(CopyFileW(ownPath_.c_str(), file.c_str(), FALSE));
      files_.push_back(file);
    }
    return folder;
  }
  static std::wstring LoadedFrom() {
    LibraryInterface<thinauth::ILibraryB> library;
    LoadSecurityLibrary(WString(u"kvdm_client_thinauth"), thinauth::kLibraryVersion, library);
    EXPECT_TRUE(library);
    if (!library) return L"";
    WString path;
    kv::hbq::osdep::ModuleFileName(library.Library()->GetHandle(), &path);
    return Wide(path);
  }

  std::wstring root_;
  std::wstring ownPath_;
  std::vector<std::wstring> folders_;
  std::vector<std::wstring> files_;
};

TEST_F(SecurityFolderTest, TheRegistryNamesTheFolder) {
  std::wstring folder = Folder(L"installed", true);
  ASSERT_TRUE(reg::WriteMachineText(kSecurityKey, "installDir", Narrow(folder).c_str()));
  EXPECT_EQ(Wide(GetSecurityInstallDir()), folder);
  EXPECT_EQ(LoadedFrom(), folder + L"\\kvdm_client_thinauth.dll");
}

TEST_F(SecurityFolderTest, ALibraryMissingThereIsLookedForByName) {
  std::wstring folder = Folder(L"empty", false);
  ASSERT_TRUE(reg::WriteMachineText(kSecurityKey, "installDir", Narrow(folder).c_str()));
  EXPECT_EQ(LoadedFrom(), ownPath_);
}

TEST_F(SecurityFolderTest, WithoutTheValueTheSharedFoldersSecurityFolder) {
  std::wstring shared = Folder(L"shared", false);
  Folder(L"shared\\Security", true);
  ASSERT_TRUE(reg::WriteMachineText(kInstallerKey, "KVSHAREDDIR", Narrow(shared).c_str()));
  EXPECT_EQ(Wide(GetSecurityInstallDir()), shared + L"\\Security");
  EXPECT_EQ(LoadedFrom(), shared + L"\\Security\\kvdm_client_thinauth.dll");
  // Nothing in the shared folder's Security folder: by name.
  DeleteFileW(files_.back().c_str());
  files_.pop_back();
  EXPECT_EQ(LoadedFrom(), ownPath_);
}

}  // namespace
}  // namespace kv::dkhbq::login
