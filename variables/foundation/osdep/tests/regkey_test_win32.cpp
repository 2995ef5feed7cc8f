// Registry reads and the shared folder, with values written into the test prefix's registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/paths.h"
#include "osdep/regkey.h"
#include "osdep/tests/testregistry.h"

namespace kv::hbq::osdep {
namespace {

using testing::DeleteMachineValue;
using testing::WriteMachineText;
using testing::WriteMachineValue;

// Values are written under this key, yet the tests open it as RegKey(kLocalMachine,
// u"DkFoundationTest"), so they expect RegKey to look up names below Software\\Kelvaro.
constexpr char kTestKey[] = "Software\\Kelvaro\\DkFoundationTest";
constexpr char kInstallerKey[] = "Software\\Kelvaro\\Common\\Installer";

class RegistryTest : public ::testing::Test {
 protected:
  // TearDown runs first as well, so values left behind by an aborted earlier run are removed
  // before a test writes its own.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    // When the last value goes, DeleteMachineValue also removes the key, so a finished test leaves
    // no empty test key behind.
    for (const char* name : {"text", "number", "binary", "wide", "expand"}) DeleteMachineValue(kTestKey, name);
    // Both installer values are cleared so that GetKVSharedDir falls back to its default unless a
    // test writes them.
    DeleteMachineValue(kInstallerKey, "KVDIR");
    DeleteMachineValue(kInstallerKey, "KVSHAREDDIR");
  }
};

TEST_F(RegistryTest, ValuesAreReadOnlyAsTheirOwnType) {
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(WriteMachineText(kTestKey, "text", "caf\xe9"));
  ASSERT_TRUE(testing::WriteMachineDWord(kTestKey, "number", 0x12345678));
  ASSERT_TRUE(WriteMachineValue(kTestKey, "binary", REG_BINARY, eight, sizeof eight));
  // This is REG_DWORD by type but holds 8 bytes, so the refusal below shows that GetDWordValue
  // checks the size as well as the type.
  ASSERT_TRUE(WriteMachineValue(kTestKey, "wide", REG_DWORD, eight, sizeof eight));
  // The 9 bytes are the 8 characters plus the terminating null; the read below returns the text
  // unexpanded.
  ASSERT_TRUE(WriteMachineValue(kTestKey, "expand", REG_EXPAND_SZ, "%TEMP%\\x", 9));
  RegKey key(kLocalMachine, u"DkFoundationTest");
  EXPECT_EQ(std::u16string(key.GetStringValue("text").view()), u"caf\u00e9");
  EXPECT_EQ(std::u16string(key.GetStringValue("expand").view()), u"%TEMP%\\x");
  EXPECT_EQ(key.GetDWordValue("number"), 0x12345678);
  EXPECT_THROW(key.GetStringValue("number"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("text"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("binary"), exception::InvalidOperation);
  EXPECT_THROW(key.GetDWordValue("wide"), exception::InvalidOperation);  // a DWORD is 4 bytes
  // A missing value raises WinError with the OS error ERROR_FILE_NOT_FOUND and code() 7.
  try {
    key.GetDWordValue("missing");
    ADD_FAILURE() << "no exception";
  } catch (const WinError& e) {
    EXPECT_EQ(e.GetOSError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e.code(), 7);
  }
  EXPECT_THROW(RegKey(kLocalMachine, u"DkFoundationTest\\Missing"), WinError);
}

// With no installer values the fallback is used; KVDIR then gives KVDIR plus "\\Shared", and
// KVSHAREDDIR wins over KVDIR.
TEST_F(RegistryTest, TheSharedFolderComesFromTheInstallerKeyFirst) {
  WString fallback = GetKVSharedDir();
  EXPECT_NE(std::u16string(fallback.view()).find(u"Kelvaro\\Shared"), std::u16string::npos);
  ASSERT_TRUE(WriteMachineText(kInstallerKey, "KVDIR", "D:\\Kelvaro"));
  EXPECT_EQ(std::u16string(GetKVSharedDir().view()), u"D:\\Kelvaro\\Shared");
  ASSERT_TRUE(WriteMachineText(kInstallerKey, "KVSHAREDDIR", "E:\\Shared Files"));
  EXPECT_EQ(std::u16string(GetKVSharedDir().view()), u"E:\\Shared Files");
}

}  // namespace
}  // namespace kv::hbq::osdep
