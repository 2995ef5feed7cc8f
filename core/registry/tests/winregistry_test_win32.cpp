// Registry classes over the real registry, in a key of the test's own under
// HKEY_CURRENT_USER that the fixture removes again.
#include "registry/winregistry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // The process id in the key name keeps runs of this test in separate processes apart. The key is
  // created writable and stays open in key_ for the whole test.
  void SetUp() override {
    name_ = "Software\\DkCoreRegistryTest" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(WinRegistryCurrentUser()->CreateSubKey(name_.c_str(), &key_), kRegOk);
  }
  // key_ is released first, which closes its handle. DeleteSubKey then removes the key and
  // anything the test left below it.
  void TearDown() override {
    if (key_) key_->Release();
    EXPECT_EQ(WinRegistryCurrentUser()->DeleteSubKey(name_.c_str()), kRegOk);
  }
  std::string name_;
  IWinRegistryKey* key_ = nullptr;
};

TEST_F(RegistryTest, PathsJoinEveryName) {
  IWinRegistryKey* child = nullptr;
  ASSERT_EQ(key_->CreateSubKey("a", &child), kRegOk);
  IWinRegistryKey* grandchild = nullptr;
  ASSERT_EQ(child->CreateSubKey("b", &grandchild), kRegOk);
  // Each child joins its parent's full path with a backslash, starting from the root's bare name.
  EXPECT_EQ(std::string(grandchild->GetPath()), "HKEY_CURRENT_USER\\" + name_ + "\\a\\b");
  EXPECT_STREQ(grandchild->GetName(), "b");
  grandchild->Release();
  child->Release();
  // Only direct children count: a is one, and b lies below it.
  EXPECT_EQ(key_->GetSubKeyCount(), 1);
}

TEST_F(RegistryTest, StringValues) {
  ASSERT_EQ(key_->SetStringValue("plain", "hello"), kRegOk);
  ASSERT_EQ(key_->SetDefaultStringValue("default"), kRegOk);
  EXPECT_STREQ(key_->GetStringValue("plain"), "hello");
  EXPECT_STREQ(key_->GetDefaultStringValue(), "default");
  ASSERT_EQ(key_->SetSubKeyDefault("made", "sub"), kRegOk);
  EXPECT_TRUE(key_->SubKeyExists("made"));
  IWinRegistryKey* made = nullptr;
  ASSERT_EQ(key_->OpenSubKeyForReading("made", &made), kRegOk);
  EXPECT_STREQ(made->GetDefaultStringValue(), "sub");
  made->Release();
  const uint32 number = 7;
  ASSERT_EQ(key_->SetValue("number", kRegNumber, &number, sizeof number), kRegOk);
  // A number value is not text, so GetStringValue refuses it and sets the invalid-parameter code.
  EXPECT_EQ(key_->GetStringValue("number"), nullptr);
  EXPECT_EQ(key_->GetLastError(), 87u);
  // There are three values: plain, the unnamed default and number. made is a subkey, not a value.
  EXPECT_EQ(key_->GetValueCount(), 3);
}

// The stored text is 21 bytes, so the query buffer first holds 23. The expansion needs over 300,
// so ExpandInPlace must grow the buffer and expand again from its saved copy.
TEST_F(RegistryTest, ExpandableTextGrowsPastItsRawSize) {
  SetEnvironmentVariableA("DK_REG_TEST_LONG", std::string(300, 'v').c_str());
  const char raw[] = "<%DK_REG_TEST_LONG%>";
  ASSERT_EQ(key_->SetValue("expand", kRegExpandableText, raw, sizeof raw), kRegOk);
  const char* text = key_->GetStringValue("expand");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "<" + std::string(300, 'v') + ">");
}

// Both reads share the key's buffer. The 25-byte text leaves it at 27 bytes, and the 3-byte binary
// value is read into it without growing, so only the zeros that ReadInto writes after the data end
// the string at xyz.
TEST_F(RegistryTest, ShorterValueReadAfterALongerOneEndsAtItsData) {
  ASSERT_EQ(key_->SetStringValue("long", "a rather long text value"), kRegOk);
  const uint8 bytes[] = {'x', 'y', 'z'};
  ASSERT_EQ(key_->SetValue("short", kRegBinary, bytes, sizeof bytes), kRegOk);
  ASSERT_NE(key_->GetStringValue("long"), nullptr);
  uint32 type = 0, size = 0;
  const uint8* data = key_->QueryValue("short", &type, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "xyz");
}

TEST_F(RegistryTest, EnumeratesKeysAndValues) {
  for (const char* n : {"k1", "k2"}) {
    IWinRegistryKey* k = nullptr;
    ASSERT_EQ(key_->CreateSubKey(n, &k), kRegOk);
    k->Release();
  }
  key_->SetStringValue("v1", "one");
  SetEnvironmentVariableA("DK_REG_TEST_SHORT", "two");
  const char raw[] = "%DK_REG_TEST_SHORT%";
  key_->SetValue("v2", kRegExpandableText, raw, sizeof raw);
  std::set<std::string> keys, values;
  IWinRegistryKeyEnumeration* ke = nullptr;
  ASSERT_EQ(key_->EnumerateSubKeys(&ke), kRegOk);
  while (ke->Next()) keys.insert(ke->GetCurrent()->GetName());
  // The loop ends when the enumeration call fails, and the enumeration keeps that call's code.
  EXPECT_EQ(ke->GetLastError(), 259u);
  ke->Release();
  IWinRegistryValueEnumeration* ve = nullptr;
  ASSERT_EQ(key_->EnumerateValues(&ve), kRegOk);
  while (ve->Next()) values.insert(std::string(ve->GetCurrent()->GetName()) + "=" + ve->GetCurrent()->GetString());
  ve->Release();
  EXPECT_EQ(keys, (std::set<std::string>{"k1", "k2"}));
  // v2 comes back expanded because WinRegistryValue::GetString expands expandable text on demand.
  EXPECT_EQ(values, (std::set<std::string>{"v1=one", "v2=two"}));
}

TEST_F(RegistryTest, DeleteSubKeyRemovesTheWholeTree) {
  IWinRegistryKey* a = nullptr;
  // Creating a backslashed name makes the keys along the way, so tree ends up with a\deep and b
  // below it.
  ASSERT_EQ(key_->CreateSubKey("tree\\a\\deep", &a), kRegOk);
  a->Release();
  ASSERT_EQ(key_->CreateSubKey("tree\\b", &a), kRegOk);
  a->Release();
  EXPECT_EQ(key_->DeleteSubKey("tree"), kRegOk);
  EXPECT_FALSE(key_->SubKeyExists("tree"));
}

}  // namespace
