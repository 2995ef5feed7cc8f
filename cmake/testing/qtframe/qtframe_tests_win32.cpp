// The Qt program on Windows runs on what was placed beside it, not on the Qt installation.
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleFactory>

#include <memory>

#include "modulepath_win32.h"

namespace {

// GetModuleHandleW(nullptr) gives the executable itself, so this is the folder holding the running
// program. It is empty if the path does not fit in MAX_PATH.
std::wstring ProgramFolder() { return FolderOf(LoadedModulePath(nullptr)); }

}  // namespace

// An empty folder would make every comparison below meaningless, so the test stops there instead.
TEST(QtFrameWin32, QtAndItsPlatformPluginComeFromTheProgramFolder) {
  const std::wstring folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(SamePath(LoadedModulePath(L"Qt5Core.dll"), folder + L"\\Qt5Core.dll"));
  // The C++ runtime DLL must also come from the program folder, not from some other folder on the
  // search path.
  EXPECT_TRUE(SamePath(LoadedModulePath(L"libstdc++-6.dll"), folder + L"\\libstdc++-6.dll"));
  EXPECT_TRUE(SamePath(LoadedModulePath(L"qoffscreen.dll"), folder + L"\\platforms\\qoffscreen.dll"));
}

TEST(QtFrameWin32, TheNativeStyleLoadsFromTheStylesFolder) {
  // The style is asked for by key first, so a missing plugin fails here with a clear message
  // instead of producing a null style.
  ASSERT_TRUE(QStyleFactory::keys().contains(QStringLiteral("windowsvista"), Qt::CaseInsensitive));
  std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("windowsvista")));
  ASSERT_NE(style, nullptr);
  // The loaded style DLL must sit in the styles subfolder of the program folder.
  EXPECT_TRUE(SamePath(LoadedModulePath(L"qwindowsvistastyle.dll"),
                       ProgramFolder() + L"\\styles\\qwindowsvistastyle.dll"));
}
