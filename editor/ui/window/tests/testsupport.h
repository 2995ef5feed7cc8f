// What several of the window's tests share: printing Qt texts, a configuration store in memory
// and prompts that record what they were asked instead of waiting for a person.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <ostream>

#include "prompts.h"
#include "windowsettings.h"

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

class MemorySettings : public dk::gridedit::ui::SettingsStore {
 public:
  QString readConfig(const QString& key, const QString& fallback) override {
    reads.append(key);
    return values.value(key, fallback);
  }
  void writeConfig(const QString& key, const QString& value) override {
    writes.append(key);
    values[key] = value;
  }

  QMap<QString, QString> values;
  QList<QString> reads;
  QList<QString> writes;
};

struct Prompt {
  QString kind;  // "information", "warning" or "confirm"
  QString title;
  QString text;
};

// Records each box; a confirmation answers `accept`.
class RecordingPrompts : public dk::gridedit::ui::Prompts {
 public:
  RecordingPrompts() { dk::gridedit::ui::SetPrompts(this); }
  ~RecordingPrompts() override { dk::gridedit::ui::SetPrompts(nullptr); }

  void information(QWidget*, const QString& title, const QString& text) override {
    shown.append({QStringLiteral("information"), title, text});
  }
  void warning(QWidget*, const QString& title, const QString& text) override {
    shown.append({QStringLiteral("warning"), title, text});
  }
  bool confirm(QWidget*, const QString& title, const QString& text,
               const QString& acceptText) override {
    shown.append({QStringLiteral("confirm"), title, text});
    lastAcceptText = acceptText;
    return accept;
  }

  QList<Prompt> shown;
  QString lastAcceptText;
  bool accept = false;
};
