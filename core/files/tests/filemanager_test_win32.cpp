// Windows-only behaviour of the file manager: share modes with the retry, and shortcut files
// met along a path.
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "files/filemanager.h"
#include "filetestfolder.h"

namespace {

TEST(FileManagerWin32, AFileHeldWithoutSharingGives5AfterTheRetries) {
  FileTestFolder folder;
  folder.WriteFile("held.txt", "held");
  OwnedPath p(folder.Name("held.txt"));
  FMFile holder = nullptr;
  ASSERT_EQ(FMOpen(&holder, p.get(), kFMRead, kFMDenyReadWrite), kNoErr);
  FMFile second = nullptr;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FMOpen(&second, p.get(), kFMRead, kFMDenyNone), kFileOpenErr);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(second, nullptr);
  EXPECT_GE(waited, std::chrono::milliseconds(95));  // two waits of 50 ms between three attempts
  EXPECT_EQ(FMClose(holder), kNoErr);
  EXPECT_EQ(FMOpen(&second, p.get(), kFMRead, kFMDenyNone), kNoErr);
  EXPECT_EQ(FMClose(second), kNoErr);
}

bool MakeShortcut(const std::string& link, const std::string& target) {
  if (FAILED(CoInitialize(nullptr))) return false;
  bool ok = false;
  IShellLinkA* shell = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shell)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->SetPath(target.c_str())) &&
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
      ok = SUCCEEDED(file->Save(wide, TRUE));
      file->Release();
    }
    shell->Release();
  }
  CoUninitialize();
  return ok;
}

TEST(FileManagerWin32, AShortcutInTheMiddleOfAPathResolves) {
  FileTestFolder folder;
  CreateDirectoryA(folder.Name("real").c_str(), nullptr);
  folder.WriteFile("real\\file.txt", "through the shortcut");
  ASSERT_TRUE(MakeShortcut(folder.Name("report.lnk"), folder.Name("real")));
  OwnedPath p(folder.Name("report.lnk\\file.txt"));
  char name[kOSNameSize + 4];
  ASSERT_EQ(FPathToOSName(p.get(), name, 1), kNoErr);
  EXPECT_STRCASEEQ(name, folder.Name("real\\file.txt").c_str());
  FMFile f = nullptr;
  ASSERT_EQ(FMOpen(&f, p.get(), kFMRead, kFMDenyNone), kNoErr);
  char text[32] = {};
  int32 n = 0;
  EXPECT_EQ(FMRead(f, 31, &n, text), kEofErr);
  EXPECT_EQ(std::string(text, n), "through the shortcut");
  EXPECT_EQ(FMClose(f), kNoErr);
  // Without resolving, the name keeps the shortcut.
  ASSERT_EQ(FPathToOSName(p.get(), name, 0), kNoErr);
  EXPECT_EQ(std::string(name), folder.Name("report.lnk\\file.txt"));
}

}  // namespace

namespace {

// A search by a short (8.3) name finds the entry under its long name: that is another name,
// not the stored letter case of the same one, so it is not taken.
TEST(FileManagerWin32, ResolveCaseTakesNoShortNameAlias) {
  FileTestFolder folder;
  folder.WriteFile("LongFileNameHere.txt", "x");
  char shortName[MAX_PATH] = {};
  const DWORD n = GetShortPathNameA(folder.Name("LongFileNameHere.txt").c_str(), shortName, MAX_PATH);
  const std::string shortText(shortName, n);
  const std::string alias = shortText.substr(shortText.rfind('\\') + 1);
  if (n == 0 || alias == "LongFileNameHere.txt") GTEST_SKIP() << "no short names on this file system";
  OwnedPath p(folder.Name(alias));
  const std::string before = p.Text();
  EXPECT_EQ(FResolveCase(p.get()), kNotFoundErr);
  EXPECT_EQ(p.Text(), before);
}

}  // namespace
