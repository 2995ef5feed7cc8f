// The editor window's place, size and maximized state, kept in the host's configuration under
// the "TagSheet." keys from one opening of the editor to the next.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace dk::gridedit::ui {

// The host's configuration texts as the editor reads and writes them.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or fallback when the key is not stored.
  virtual QString readConfig(const QString& key, const QString& fallback) = 0;
  virtual void writeConfig(const QString& key, const QString& value) = 0;
};

struct WindowPlacement {
  QRect geometry;
  bool maximized = false;
};

namespace window_settings {

// The geometry a first opening gets: 600 × 400 at (200, 200).
QRect defaultGeometry();

// A stored geometry is used only when its four texts read as decimal integers, it is at least
// kMinimumWidth × kMinimumHeight, and a part of it at least kMinimumVisible pixels wide and high
// lies on one of the screens; anything else gives the default geometry. A maximized window
// ignores the stored geometry.
inline constexpr int kMinimumWidth = 200;
inline constexpr int kMinimumHeight = 150;
inline constexpr int kMinimumVisible = 50;

WindowPlacement restore(SettingsStore& store, const QList<QRect>& screens);
// Writes the five keys in the order fullScreen, windowTop, windowLeft, windowWidth,
// windowHeight.
void save(SettingsStore& store, const WindowPlacement& placement);

}  // namespace window_settings

}  // namespace dk::gridedit::ui
