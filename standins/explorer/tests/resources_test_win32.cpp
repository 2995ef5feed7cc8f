// The explorer's resource libraries under Windows: the order by language with real libraries,
// and icons that stay valid because their library stays loaded.
#include <gtest/gtest.h>

#include <string>

#include "provider/desktop.h"
#include "provider/resources.h"

#include <windows.h>

namespace pz {
namespace {

std::uint16_t gLanguage = 0x09;

class ResourceLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    DesktopCalls calls = Desktop();
    calls.userPrimaryLanguage = [] { return gLanguage; };
    saved_ = SetDesktopCalls(calls);
  }
  void TearDown() override { SetDesktopCalls(saved_); }

 private:
  DesktopCalls saved_;
};

TEST_F(ResourceLibraries, TextsFollowTheLanguageOrder) {
  // German and the default library are installed, French is not; text 4 is only in the
  // explorer's own library.
  struct Case {
    std::uint16_t language;
    std::int32_t id;
    const char16_t* text;
  } cases[] = {
      {0x07, -3, u"KvPraxoResDeu text 3"},
      {0x0C, -3, u"KvPraxoRes text 3"},
      {0x09, -3, u"KvPraxoRes text 3"},
      {0x07, -4, u"PzPraxo text 4"},
      {0x09, -6, nullptr},
  };
  for (const Case& c : cases) {
    gLanguage = c.language;
    BSTR text = nullptr;
    EXPECT_EQ(c.text != nullptr, loadResourceString(c.id, &text, nullptr)) << c.language;
    EXPECT_EQ(std::u16string(c.text ? c.text : u""), std::u16string(text ? text : u""));
    dk::com::SysFreeString(text);
  }
}

TEST_F(ResourceLibraries, TheCurrentDirectoryIsNotSearched) {
  char exe[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::string folder(exe, length);
  folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "currentdir";
  char previous[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str())) << folder;
  gLanguage = 0x0C;
  BSTR text = nullptr;
  EXPECT_TRUE(loadResourceString(-3, &text, nullptr));
  EXPECT_EQ(std::u16string(u"KvPraxoRes text 3"), std::u16string(text ? text : u""));
  dk::com::SysFreeString(text);
  EXPECT_EQ(nullptr, GetModuleHandleA("KvPraxoResFra.dll"));
  SetCurrentDirectoryA(previous);
}

TEST_F(ResourceLibraries, SharedIconsStayValid) {
  gLanguage = 0x07;
  HICON icon = nullptr;
  ASSERT_EQ(S_OK, loadResourceIcon(nullptr, -5, &icon));
  ASSERT_NE(nullptr, icon);
  // The library is loaded once and kept: a second load hands out the same shared icon, and
  // the icon is still a valid one.
  HICON again = nullptr;
  ASSERT_EQ(S_OK, loadResourceIcon(nullptr, -5, &again));
  EXPECT_EQ(icon, again);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(static_cast<::HICON>(icon), &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_NE(nullptr, GetModuleHandleA("KvPraxoResDeu.dll"));
  HICON missing = reinterpret_cast<HICON>(1);
  EXPECT_EQ(E_NOTIMPL, loadResourceIcon(nullptr, -9, &missing));
  EXPECT_EQ(nullptr, missing);
}

}  // namespace
}  // namespace pz
