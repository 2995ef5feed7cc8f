/*
 * Reads and writes the window's placement through a SettingsStore. restore reads the maximized
 * flag first and, when it is set, returns straight away with the default geometry. Otherwise it
 * keeps the four stored numbers only when all of them parse, they meet the minimum size, and a 50
 * × 50 part lies on one screen. save writes all five keys whatever the flag.
 */
#include "windowsettings.h"

namespace dk::gridedit::ui {

namespace window_settings {

namespace {

const QString kFullScreen = QStringLiteral("TagSheet.fullScreen");
const QString kTop = QStringLiteral("TagSheet.windowTop");
const QString kLeft = QStringLiteral("TagSheet.windowLeft");
const QString kWidth = QStringLiteral("TagSheet.windowWidth");
const QString kHeight = QStringLiteral("TagSheet.windowHeight");

bool ReadNumber(SettingsStore& store, const QString& key, int fallback, int& out) {
  bool ok = false;
  // The fallback is passed as text, so a missing key reads as the default's number; ok turns false
  // for texts such as "abc", "3x" or "".
  out = store.readConfig(key, QString::number(fallback)).toInt(&ok, 10);
  return ok;
}

bool OnSomeScreen(const QRect& geometry, const QList<QRect>& screens) {
  for (const QRect& screen : screens) {
    const QRect shown = screen.intersected(geometry);
    // Each screen is tested alone: a window split over two screens needs 50 × 50 on one of them,
    // and the pieces are not added together. No overlap gives an empty rectangle of width 0.
    if (shown.width() >= kMinimumVisible && shown.height() >= kMinimumVisible) return true;
  }
  return false;
}

}  // namespace

QRect defaultGeometry() { return QRect(200, 200, 600, 400); }

WindowPlacement restore(SettingsStore& store, const QList<QRect>& screens) {
  WindowPlacement placement;
  placement.geometry = defaultGeometry();
  placement.maximized =
      store.readConfig(kFullScreen, QStringLiteral("False")).toLower() == QLatin1String("true");
  if (placement.maximized) return placement;

  const QRect fallback = defaultGeometry();
  int top = 0, left = 0, width = 0, height = 0;
  // Using & rather than && reads every key even after one fails to parse, so which keys are read
  // never depends on their contents.
  const bool read = ReadNumber(store, kTop, fallback.top(), top) &
                    ReadNumber(store, kLeft, fallback.left(), left) &
                    ReadNumber(store, kWidth, fallback.width(), width) &
                    ReadNumber(store, kHeight, fallback.height(), height);
  // The size is checked before any screen, so a window that is too small gives the default even
  // when it is fully visible.
  if (!read || width < kMinimumWidth || height < kMinimumHeight) return placement;
  const QRect stored(left, top, width, height);
  if (OnSomeScreen(stored, screens)) placement.geometry = stored;
  return placement;
}

void save(SettingsStore& store, const WindowPlacement& placement) {
  const QRect& g = placement.geometry;
  // Written capitalized; restore compares in lowercase and accepts any casing of "true".
  store.writeConfig(kFullScreen, placement.maximized ? QStringLiteral("True") : QStringLiteral("False"));
  store.writeConfig(kTop, QString::number(g.top()));
  store.writeConfig(kLeft, QString::number(g.left()));
  // QRect's width and height are right − left + 1 and bottom − top + 1.
  store.writeConfig(kWidth, QString::number(g.width()));
  store.writeConfig(kHeight, QString::number(g.height()));
}

}  // namespace window_settings

}  // namespace dk::gridedit::ui
