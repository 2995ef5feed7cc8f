// Registry classes on every target: the roots, argument checks and the scope guard. Natively
// there is no registry, so every key is missing.
#include "registry/winregistry.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics_testing.h"

namespace {

// The roots are built with an empty parent path, so they own nothing. Release leaves them alive,
// and Close answers success without touching the handle, which is why every root is still open
// after both calls.
TEST(WinRegistry, RootsStayOpenWhateverTheyAreAsked) {
  IWinRegistryKey* roots[] = {WinRegistryClassesRoot(), WinRegistryCurrentUser(),
                              WinRegistryLocalMachine(), WinRegistryUsers(),
                              WinRegistryPerformanceData(), WinRegistryCurrentConfig(),
                              WinRegistryDynData()};
  const char* names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                         "HKEY_USERS", "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                         "HKEY_DYN_DATA"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(roots[i]->GetName(), names[i]);
    EXPECT_STREQ(roots[i]->GetPath(), names[i]);
    roots[i]->Release();
    EXPECT_EQ(roots[i]->Close(), kRegOk);
    EXPECT_TRUE(roots[i]->IsOpen());
  }
}

// Each null argument is refused before any system call. OpenSubKey, CreateSubKey and SubKeyExists
// also record the invalid-parameter code, while the enumerations and SetStringValue return without
// touching the last error.
TEST(WinRegistry, ArgumentChecks) {
  IWinRegistryKey* root = WinRegistryLocalMachine();
  IWinRegistryKey* out = root;
  EXPECT_EQ(root->OpenSubKey(nullptr, false, &out), kRegBadArgument);
  EXPECT_EQ(root->GetLastError(), 87u);
  EXPECT_EQ(root->CreateSubKey("x", nullptr), kRegBadArgument);
  EXPECT_TRUE(root->SubKeyExists(nullptr));
  EXPECT_EQ(root->GetLastError(), 87u);
  EXPECT_EQ(root->EnumerateSubKeys(nullptr), kRegBadArgument);
  EXPECT_EQ(root->EnumerateValues(nullptr), kRegBadArgument);
  EXPECT_EQ(root->SetStringValue("x", nullptr), kRegBadArgument);
}

TEST(WinRegistry, MissingKeysAndValues) {
  IWinRegistryKey* root = WinRegistryLocalMachine();
  // out starts out pointing at the root, so the later check proves that a failed open clears it to
  // null.
  IWinRegistryKey* out = root;
  EXPECT_EQ(root->OpenSubKeyForReading("SOFTWARE\\No Such Key Anywhere\\x", &out), kRegSystemFailure);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(root->GetLastError(), 2u);
  EXPECT_FALSE(root->SubKeyExists("SOFTWARE\\No Such Key Anywhere\\x"));
  EXPECT_EQ(root->DeleteSubKey("SOFTWARE\\No Such Key Anywhere\\x"), kRegSystemFailure);
  // QueryValue writes these outputs only after a successful read.
  uint32 type = 9, size = 9;
  EXPECT_EQ(root->QueryValue("No Such Value Anywhere", &type, &size), nullptr);
  EXPECT_EQ(root->GetStringValue("No Such Value Anywhere"), nullptr);
  // The failed size query inside GetStringValue leaves the system's error in the key, even though
  // the call answers none.
  EXPECT_NE(root->GetLastError(), 0u);
}

struct Counted {
  int* releases;
  void Release() { ++*releases; }
};

// A second Receive without a Reset is the misuse. It logs one line and releases a before handing
// out the slot again, and leaving the scope releases b.
TEST(AutoRelease, ReleasesAndReportsReuse) {
  int releases = 0;
  Counted a{&releases}, b{&releases};
  CapturedDebugOutput captured;
  {
    AutoRelease<Counted> guard;
    *guard.Receive() = &a;
    *guard.Receive() = &b;
    EXPECT_EQ(releases, 1);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_NE(captured.lines[0].find("AutoDeletor misuse"), std::string::npos);
  }
  EXPECT_EQ(releases, 2);
}

}  // namespace
