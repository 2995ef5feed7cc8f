// The load-failure messages: the language a locale chooses, each table in its code page, the
// inserts of messages 2 to 4, the engine's version text, and the reporter that shows them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "locator/loaderror.h"
#include "locator/messagetables.h"
#include "shelltest.h"

namespace {

using namespace dk::shells;
using namespace shelltest;

// initCommonControls is null here, so Build and most calls skip it; ShowsOneBoxThroughTheReporter
// sets its own.
constexpr ShellConstants kShell{"8.6", "8.6d21", nullptr};
constexpr std::uint32_t kEnglishUS = 0x0409;

std::u16string Widen(const char* text, UINT codePage) {
  // MB_ERR_INVALID_CHARS makes the size call fail on bytes that are invalid in that code page, so
  // a table stored in the wrong code page widens to an empty string and fails the comparison.
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  // The count includes the terminator that comes with the -1 length, hence n - 1.
  std::u16string wide(n > 0 ? n - 1 : 0, u'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, text, -1, reinterpret_cast<wchar_t*>(wide.data()), n);
  return wide;
}

TEST(LoadErrorMessages, LocaleChoosesTheTableStoredInItsCodePage) {
  const struct {
    std::uint32_t localeId;
    UINT codePage;
    const char16_t* message2;
  } cases[] = {
      {0x0409, 1252, u"Unable to locate the Dravik Run-Time Engine.\n\n%1"},
      {0x0419, 1252, u"Unable to locate the Dravik Run-Time Engine.\n\n%1"},
      {0x0404, 1252, u"Unable to locate the Dravik Run-Time Engine.\n\n%1"},
      {0x0C04, 1252, u"Unable to locate the Dravik Run-Time Engine.\n\n%1"},
      {0x0407, 1252, u"Dravik Runtime-Engine \n\n%1 konnte nicht gefunden werden."},
      {0x0807, 1252, u"Dravik Runtime-Engine \n\n%1 konnte nicht gefunden werden."},
      {0x040C, 1252, u"Impossible de trouver le moteur d'exécution de Dravik.\n\n%1"},
      {0x0411, 932, u"Dravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが見つかりませんでした。\n\n%1"},
      {0x0412, 949, u"Dravik 런타임 엔진을 찾을 수 없습니다.\n\n%1"},
      {0x0804, 936, u"无法找到Dravik运行时引擎。\n\n%1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Widen(MessageTemplate(c.localeId, 2), c.codePage), c.message2) << std::hex << c.localeId;
  }
  const std::u16string japanese1 = u"%1 はﾊﾞｰｼﾞｮﾝ %2 (または互換のﾊﾞｰｼﾞｮﾝの) Dravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが必要です。";
  // Only the first sentence is compared, through its widened prefix.
  EXPECT_EQ(Widen(MessageTemplate(0x0411, 1), 932).substr(0, japanese1.size()), japanese1);
  // Numbers 0 and 5 lie outside 1 to 4, so no template is returned for them.
  EXPECT_EQ(MessageTemplate(kEnglishUS, 0), nullptr);
  EXPECT_EQ(MessageTemplate(kEnglishUS, 5), nullptr);
}

TEST(LoadErrorMessages, LocalizedMessageCopiesTheUsersTemplate) {
  char text[kMessageChars];
  for (std::int32_t number = 1; number <= 4; ++number) {
    std::int32_t length = localizedMessage(number, text);
    // The expected text follows the machine's user locale, so this test holds in any language.
    EXPECT_STREQ(text, MessageTemplate(GetUserDefaultLCID(), number));
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(text)));
  }
  // A number out of range answers 0 and still terminates the output as an empty text.
  EXPECT_EQ(localizedMessage(7, text), 0);
  EXPECT_STREQ(text, "");
}

std::string Build(std::uint32_t localeId, std::int32_t number, HMODULE own, HMODULE engine,
                  const char* pathTried, std::int32_t error) {
  char text[kMessageChars];
  buildEngineLoadError(kShell, localeId, number, own, engine, pathTried, error, text);
  return text;
}

// FormatMessage writes each line feed of a template as a carriage return and a line feed.
TEST(LoadErrorMessages, InsertsNameVersionPathAndCode) {
  HMODULE own = GetModuleHandleA(nullptr);
  std::string message1 = EnglishMessage1("shells_tests", "8.6d21");
  EXPECT_EQ(Build(kEnglishUS, 2, own, nullptr, nullptr, 1157),
            "Unable to locate the Dravik Run-Time Engine.\r\n\r\n" + message1);
  // The German message 2 places %1 mid-sentence, so message 1 shows up inside the sentence rather
  // than after it.
  EXPECT_EQ(Build(0x0407, 2, own, nullptr, nullptr, 126),
            "Dravik Runtime-Engine \r\n\r\nshells_tests erfordert eine Version 8.6d21 (oder eine kompatible) der "
            "Dravik Runtime-Engine.  Nehmen Sie bitte mit dem Verk\xE4ufer von shells_tests Kontakt auf, um "
            "dieses Problem zu beheben. konnte nicht gefunden werden.");
  EXPECT_EQ(Build(kEnglishUS, 3, own, nullptr, "C:\\engine\\dkrt.dll", 193),
            "System error 193 while loading the Dravik Run-Time Engine (C:\\engine\\dkrt.dll).\r\n\r\n" + message1);
  // The negative code keeps its sign through %1!d!.
  EXPECT_EQ(Build(kEnglishUS, 3, own, nullptr, "C:\\engine\\dkrt.dll", -5).substr(0, 16), "System error -5 ");

  // The bare name is shown as it is: it is never looked up, in the current directory or
  // elsewhere.
  std::string engineFolder = WinPath(DKRT86_FILE);
  engineFolder.erase(engineFolder.rfind('\\'));
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  // The current directory holds a real dkrt.dll, which the bare name shown must not be resolved
  // against.
  ASSERT_TRUE(SetCurrentDirectoryA(engineFolder.c_str()));
  std::string bare = Build(kEnglishUS, 3, own, nullptr, "dkrt.dll", 5);
  SetCurrentDirectoryA(current);
  // The 71 characters cover the first sentence and its two CR LF pairs.
  EXPECT_EQ(bare.substr(0, 71), "System error 5 while loading the Dravik Run-Time Engine (dkrt.dll).\r\n\r\n");

  // The engine's ProductVersion is cut to 19 characters; its own path is shown.
  HMODULE engine = LoadLibraryA(WinPath(DKRT86_FILE).c_str());
  ASSERT_NE(engine, nullptr);
  // Because an engine module is given, the path tried is ignored and the engine's own path is
  // shown.
  EXPECT_EQ(Build(kEnglishUS, 4, own, engine, "C:\\elsewhere\\dkrt.dll", 127),
            "The version 8.6.0f21 stand-in e Dravik Run-Time Engine (" + ModulePath(engine) +
                ") is not compatible with shells_tests.\r\n\r\n" + message1);
  FreeLibrary(engine);

  // A module without a version block is named by the quoted word unknown.
  EXPECT_EQ(Build(kEnglishUS, 4, own, own, nullptr, 1),
            "The version \"unknown\" Dravik Run-Time Engine (" + ModulePath(own) +
                ") is not compatible with shells_tests.\r\n\r\n" + message1);
}

TEST(LoadErrorMessages, OwnNameEndsAtTheLastDotOfTheFileName) {
  // Dots in the folder name and one extra dot in the file name show that only the file's last dot
  // cuts the name.
  std::string folder = TestRoot("dir.with.dot");
  RemoveTree(folder);
  // The engine file is copied under the new name only so that there is a loadable module with that
  // name.
  CopyInto(WinPath(DKRT85_FILE), folder, "Tool.beta.dll");
  HMODULE own = LoadLibraryA((folder + "\\Tool.beta.dll").c_str());
  ASSERT_NE(own, nullptr);
  std::string text = Build(kEnglishUS, 2, own, nullptr, nullptr, 1157);
  FreeLibrary(own);
  RemoveTree(folder);
  EXPECT_EQ(text, "Unable to locate the Dravik Run-Time Engine.\r\n\r\n" + EnglishMessage1("Tool.beta", "8.6d21"));
}

// Global state, because the reporter is a plain function pointer and the capture-free lambda that
// becomes it cannot hold state itself.
struct Shown {
  int count = 0;
  std::string text, caption;
  std::uint32_t style = 0;
};
Shown gShown;

TEST(LoadErrorMessages, ShowsOneBoxThroughTheReporter) {
  gShown = {};
  MessageReporter previous = SetMessageReporter([](const char* text, const char* caption, std::uint32_t style) {
    ++gShown.count;
    gShown.text = text;
    gShown.caption = caption;
    gShown.style = style;
  });
  // Static for the same reason: a lambda without captures is the only kind that converts to the
  // function pointer in ShellConstants.
  static int controls = 0;
  ShellConstants shell = kShell;
  shell.initCommonControls = [] { ++controls; };
  showEngineLoadError(shell, 3, GetModuleHandleA(nullptr), nullptr, "C:\\e\\dkrt.dll", 5);
  // The old reporter is put back right after the call, so later tests get their boxes shown again.
  SetMessageReporter(previous);
  EXPECT_EQ(gShown.count, 1);
  EXPECT_EQ(controls, 1);
  EXPECT_EQ(gShown.caption, "Dravik");
  // MB_OK is 0, so this is the kMessageStyle value with only the error icon set.
  EXPECT_EQ(gShown.style, static_cast<std::uint32_t>(MB_ICONERROR | MB_OK));
  EXPECT_EQ(gShown.text, Build(GetUserDefaultLCID(), 3, GetModuleHandleA(nullptr), nullptr, "C:\\e\\dkrt.dll", 5));
}

}  // namespace
