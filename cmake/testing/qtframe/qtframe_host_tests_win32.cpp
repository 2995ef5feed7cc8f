// A plain Win32 program (no Qt of its own) loads the Qt plug-in from another folder and calls
// it from several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "modulepath_win32.h"
#include "qtframe_plugin_win32.h"

namespace {

class QtPlugin : public testing::Test {
 protected:
  // Loaded once and never unloaded: its Qt thread lives as long as the process.
  static void SetUpTestSuite() {
    if (show) return;
    folder = FolderOf(LoadedModulePath(nullptr)) + L"\\plugin";
    qtBeforeLoad = !LoadedModulePath(L"Qt5Core.dll").empty();
    HMODULE plugin = LoadLibraryExW((folder + L"\\qtframe_plugin.dll").c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    if (plugin) show = reinterpret_cast<QtFrameShowFn>(
        reinterpret_cast<void*>(GetProcAddress(plugin, "QtFrameShow")));
  }

  static QtFrameResult Show(const char* text) {
    QtFrameResult result{};
    EXPECT_EQ(show(text, &result), 0);
    return result;
  }

  static inline std::wstring folder;
  static inline bool qtBeforeLoad = false;
  static inline QtFrameShowFn show = nullptr;
};

TEST_F(QtPlugin, LoadsQtFromItsOwnFolder) {
  ASSERT_NE(show, nullptr);
  EXPECT_FALSE(qtBeforeLoad);
  EXPECT_TRUE(SamePath(LoadedModulePath(L"Qt5Core.dll"), folder + L"\\Qt5Core.dll"));
  const QtFrameResult result = Show("plug-in");
  EXPECT_STREQ(result.platform, "offscreen");
  EXPECT_TRUE(SamePath(LoadedModulePath(L"qoffscreen.dll"), folder + L"\\platforms\\qoffscreen.dll"));
}

TEST_F(QtPlugin, CallsFromHostThreadsRunOnOneQtThread) {
  ASSERT_NE(show, nullptr);
  QtFrameResult first{}, second{}, empty{};
  std::thread([&] { first = Show("Grid 42"); }).join();
  std::thread([&] { second = Show("Grid 42"); }).join();
  empty = Show("");

  EXPECT_NE(first.qtThread, 0u);
  EXPECT_NE(first.qtThread, GetCurrentThreadId());
  EXPECT_EQ(second.qtThread, first.qtThread);
  EXPECT_EQ(empty.qtThread, first.qtThread);
  EXPECT_GT(first.width, 40);
  EXPECT_EQ(second.width, first.width);
  EXPECT_GT(first.ink, 20);
  EXPECT_EQ(empty.ink, 0);
}

}  // namespace
