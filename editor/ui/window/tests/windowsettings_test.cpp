// The window's place and size in the host's configuration: defaults, what is used of stored
// values, and the order of the keys written.
#include <gtest/gtest.h>

#include "testsupport.h"
#include "windowsettings.h"

using namespace dk::gridedit::ui;

namespace {

// Two screens side by side: x 0–1279, y 0–1023, then x 1280–2303, y 0–767.
const QList<QRect> kScreens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};

// A null field leaves that key unstored, so restore reads its fallback; this is not the same as an
// empty text.
struct Stored {
  const char* fullScreen;
  const char* top;
  const char* left;
  const char* width;
  const char* height;
};

WindowPlacement RestoreFrom(const Stored& s) {
  MemorySettings settings;
  auto put = [&](const char* key, const char* value) {
    if (value) settings.values[QLatin1String(key)] = QLatin1String(value);
  };
  put("TagSheet.fullScreen", s.fullScreen);
  put("TagSheet.windowTop", s.top);
  put("TagSheet.windowLeft", s.left);
  put("TagSheet.windowWidth", s.width);
  put("TagSheet.windowHeight", s.height);
  return window_settings::restore(settings, kScreens);
}

}  // namespace

// "partly off a screen" spans x 1200–1799, y −100–299; 80 × 300 of it lies on the first screen,
// which is enough. "only a sliver" spans x −680–19; only 20 pixels of width lie on a screen, so
// the default is used. "too small" is one pixel under the 200 minimum width. "3x" fails because
// the whole text must read as a number. "tRUE" counts as maximized because the flag is compared in
// lowercase, while "yes" reads as not maximized and keeps the stored geometry.
TEST(WindowSettings, StoredGeometryIsUsedOnlyWhenItReadsFitsAndLiesOnAScreen) {
  const QRect byDefault(200, 200, 600, 400);
  struct Case {
    const char* what;
    Stored stored;
    QRect geometry;
    bool maximized;
  };
  const Case cases[] = {
      {"nothing stored", {nullptr, nullptr, nullptr, nullptr, nullptr}, byDefault, false},
      {"stored", {"False", "30", "40", "700", "500"}, QRect(40, 30, 700, 500), false},
      {"on the second screen", {"false", "100", "1500", "600", "400"}, QRect(1500, 100, 600, 400),
       false},
      {"partly off a screen", {"False", "-100", "1200", "600", "400"},
       QRect(1200, -100, 600, 400), false},
      {"width not a number", {"False", "30", "40", "abc", "500"}, byDefault, false},
      {"top not a number", {"False", "3x", "40", "700", "500"}, byDefault, false},
      {"width 0", {"False", "30", "40", "0", "500"}, byDefault, false},
      {"too small", {"False", "30", "40", "199", "500"}, byDefault, false},
      {"negative height", {"False", "30", "40", "700", "-5"}, byDefault, false},
      {"off every screen", {"False", "5000", "5000", "700", "500"}, byDefault, false},
      {"only a sliver on a screen", {"False", "30", "-680", "700", "500"}, byDefault, false},
      {"maximized", {"True", "30", "40", "700", "500"}, byDefault, true},
      {"maximized in any case", {"tRUE", nullptr, nullptr, nullptr, nullptr}, byDefault, true},
      {"not a flag", {"yes", "30", "40", "700", "500"}, QRect(40, 30, 700, 500), false},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output, since all cases share one loop.
    SCOPED_TRACE(c.what);
    const WindowPlacement placement = RestoreFrom(c.stored);
    EXPECT_EQ(placement.geometry, c.geometry);
    EXPECT_EQ(placement.maximized, c.maximized);
  }
}

TEST(WindowSettings, ReadsTheFourKeysOnlyWhenNotMaximized) {
  MemorySettings settings;
  window_settings::restore(settings, kScreens);
  // With nothing stored, the flag reads its "False" fallback, so all four geometry keys are read,
  // in this order.
  EXPECT_EQ(settings.reads,
            (QList<QString>{"TagSheet.fullScreen", "TagSheet.windowTop", "TagSheet.windowLeft",
                            "TagSheet.windowWidth", "TagSheet.windowHeight"}));
  settings.reads.clear();
  settings.values["TagSheet.fullScreen"] = "True";
  window_settings::restore(settings, kScreens);
  // A maximized flag returns before any geometry key is read.
  EXPECT_EQ(settings.reads, QList<QString>{"TagSheet.fullScreen"});
}

TEST(WindowSettings, SavesFiveKeysInOrderAndReadsThemBack) {
  MemorySettings settings;
  // A QRect built from corners counts both edges: 739 − 40 + 1 = 700 wide and 529 − 30 + 1 = 500
  // high, which is what is stored.
  window_settings::save(settings, {QRect(QPoint(40, 30), QPoint(739, 529)), false});
  EXPECT_EQ(settings.writes,
            (QList<QString>{"TagSheet.fullScreen", "TagSheet.windowTop", "TagSheet.windowLeft",
                            "TagSheet.windowWidth", "TagSheet.windowHeight"}));
  EXPECT_EQ(settings.values["TagSheet.fullScreen"], "False");
  EXPECT_EQ(settings.values["TagSheet.windowTop"], "30");
  EXPECT_EQ(settings.values["TagSheet.windowLeft"], "40");
  EXPECT_EQ(settings.values["TagSheet.windowWidth"], "700");
  EXPECT_EQ(settings.values["TagSheet.windowHeight"], "500");
  // The written texts read back as the same rectangle, which lies fully on the first screen.
  EXPECT_EQ(window_settings::restore(settings, kScreens).geometry, QRect(40, 30, 700, 500));

  // The geometry is still written when maximized, but restore ignores it once the flag reads
  // "True".
  window_settings::save(settings, {QRect(0, 0, 1280, 1024), true});
  EXPECT_EQ(settings.values["TagSheet.fullScreen"], "True");
  EXPECT_TRUE(window_settings::restore(settings, kScreens).maximized);
}
