// Registry reads and the shared folder, with values written into the test prefix's registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/paths.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

constexpr char kTestKey[] = "Software\\Kelvaro\\DkFoundationTest";
constexpr char kInstallerKey[] = "Software\\Kelvaro\\Common\\Installer";

void Write(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &opened, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  RegCloseKey(opened);
}

void WriteText(const char* key, const char* name, const char* text) {
  Write(key, name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { TearDown(); }
  void TearDown() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kInstallerKey);
  }
};

TEST_F(RegistryTest, ValuesAreReadOnlyAsTheirOwnType) {
  DWORD number = 0x12345678;
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteText(kTestKey, "text", "caf\xe9");
  Write(kTestKey, "number", REG_DWORD, &number, sizeof number);
  Write(kTestKey, "binary", REG_BINARY, eight, sizeof eight);
  Write(kTestKey, "wide", REG_DWORD, eight, sizeof eight);
  Write(kTestKey, "expand", REG_EXPAND_SZ, "%TEMP%\\x", 9);
  RegKey key(kLocalMachine, u"DkFoundationTest");
  EXPECT_EQ(std::u16string(key.GetStringValue("text").view()), u"caf\u00e9");
  EXPECT_EQ(std::u16string(key.GetStringValue("expand").view()), u"%TEMP%\\x");
  EXPECT_EQ(key.GetDWordValue("number"), 0x12345678);
  EXPECT_THROW(key.GetStringValue("number"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("text"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("binary"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("wide"), exception::InvalidOperation);  // a DWORD is 4 bytes
  try {
    key.GetDWordValue("missing");
    ADD_FAILURE() << "no exception";
  } catch (const WinError& e) {
    EXPECT_EQ(e.GetOSError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e.code(), 7);
  }
  EXPECT_THROW(RegKey(kLocalMachine, u"DkFoundationTest\\Missing"), WinError);
}

TEST_F(RegistryTest, TheSharedFolderComesFromTheInstallerKeyFirst) {
  WString fallback = GetKVSharedDir();
  EXPECT_NE(std::u16string(fallback.view()).find(u"Kelvaro\\Shared"), std::u16string::npos);
  WriteText(kInstallerKey, "KVDIR", "D:\\Kelvaro");
  EXPECT_EQ(std::u16string(GetKVSharedDir().view()), u"D:\\Kelvaro\\Shared");
  WriteText(kInstallerKey, "KVSHAREDDIR", "E:\\Shared Files");
  EXPECT_EQ(std::u16string(GetKVSharedDir().view()), u"E:\\Shared Files");
}

}  // namespace
}  // namespace kv::hbq::osdep
