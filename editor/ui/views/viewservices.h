// What the views and cell editors ask of the rest of the editor: whether it is busy, and the
// host's dialog programs with the top-level window that they disable while they run. The
// editor installs the form over the host adapter; tests install their own.
#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

#include "datatypes.h"
#include "hostservices.h"
#include "projectsinterface.h"

namespace dk::gridedit::ui {

class ViewServices {
 public:
  virtual ~ViewServices() = default;

  // Deferred work pending or a thread switch under way: no cell editor opens.
  virtual bool isBusy() = 0;
  // A Button column's program: the new cell text.
  virtual std::u16string runDialogProgram(const std::u16string& cellText,
                                          const std::u16string& program,
                                          TopLevelWindow* window) = 0;
  // The custom data type program: the chosen descriptor, empty when none was chosen.
  virtual Bytes customDataType(TopLevelWindow* window) = 0;
  // Shows the description of the data type of a variable.
  virtual void describeDataType(const VariableInterface& variable, TopLevelWindow* window) = 0;
  // The path of the variable of the current cell, which the Button programs receive.
  virtual void setCurrentVariablePath(const std::u16string& path) = 0;
  // An information box with an OK button over parent.
  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The editor's services over the host adapter; busy while deferred work is pending or being
// carried out, or while activation moves between threads.
class AdapterViewServices : public ViewServices {
 public:
  explicit AdapterViewServices(ProjectsInterface& projects) : m_projects(projects) {}
  bool isBusy() override;
  std::u16string runDialogProgram(const std::u16string& cellText, const std::u16string& program,
                                  TopLevelWindow* window) override;
  Bytes customDataType(TopLevelWindow* window) override;
  void describeDataType(const VariableInterface& variable, TopLevelWindow* window) override;
  void setCurrentVariablePath(const std::u16string& path) override;
  void information(QWidget* parent, const QString& title, const QString& text) override;

 private:
  ProjectsInterface& m_projects;
};

// The editor's busy test: deferred work pending or being carried out, or a thread switch.
bool EditorIsBusy();

// The services in use; until some are installed, a form that is never busy, runs no program
// and shows its boxes with Qt.
ViewServices& Services();
// Installs services (null restores the default); the caller keeps them alive while installed.
void SetViewServices(ViewServices* services);

// The top-level window that holds a widget, for the dialog programs' owner.
class WidgetWindow : public TopLevelWindow {
 public:
  explicit WidgetWindow(QWidget* widget) : m_window(widget ? widget->window() : nullptr) {}
  void* nativeHandle() override;
  bool isEnabled() override;
  void setEnabled(bool enabled) override;

 private:
  QPointer<QWidget> m_window;
};

inline QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

}  // namespace dk::gridedit::ui
