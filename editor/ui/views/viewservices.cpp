/*
 * Holds the services that the views use, together with the editor's busy test. Services() returns
 * whatever SetViewServices installed, through an atomic pointer, or a built-in fallback when
 * nothing is installed. AdapterViewServices forwards each request to ProjectsInterface, and
 * WidgetWindow wraps a widget's top-level window for the dialog programs.
 */
#include "viewservices.h"

#include <atomic>

#include <QMessageBox>

#include "deferredevents.h"

namespace dk::gridedit::ui {

namespace {

void ShowInformation(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

// In the fallback, runDialogProgram returns the cell text unchanged, so a Button cell keeps its
// value, and customDataType returns no bytes. isBusy still uses the real busy test.
class NoServices : public ViewServices {
 public:
  bool isBusy() override { return EditorIsBusy(); }
  std::u16string runDialogProgram(const std::u16string& cellText, const std::u16string&,
                                  TopLevelWindow*) override {
    return cellText;
  }
  Bytes customDataType(TopLevelWindow*) override { return {}; }
  void describeDataType(const VariableInterface&, TopLevelWindow*) override {}
  void setCurrentVariablePath(const std::u16string&) override {}
  void information(QWidget* parent, const QString& title, const QString& text) override {
    ShowInformation(parent, title, text);
  }
};

// The store uses release order and the load uses acquire order, so a thread that sees the pointer
// also sees the object as it was built before SetViewServices.
std::atomic<ViewServices*> g_services{nullptr};

}  // namespace

ViewServices& Services() {
  // The fallback is a function-local static, built once on the first call.
  static NoServices none;
  ViewServices* services = g_services.load(std::memory_order_acquire);
  return services ? *services : none;
}

void SetViewServices(ViewServices* services) {
  g_services.store(services, std::memory_order_release);
}

bool EditorIsBusy() {
  // The editor is busy if any one of three things holds: deferred events are queued, the
  // dispatcher is running them, or a thread switch is under way.
  return DeferredActionEventDispatcher::pendingCount() > 0 ||
         DeferredActionEventDispatcher::isProcessing() ||
         CurrentThreadSwitch() != ThreadSwitch::None;
}

bool AdapterViewServices::isBusy() { return EditorIsBusy(); }

std::u16string AdapterViewServices::runDialogProgram(const std::u16string& cellText,
                                                     const std::u16string& program,
                                                     TopLevelWindow* window) {
  return m_projects.runDialogProgram(cellText, program, window);
}

Bytes AdapterViewServices::customDataType(TopLevelWindow* window) {
  return m_projects.customDataType(window);
}

void AdapterViewServices::describeDataType(const VariableInterface& variable,
                                           TopLevelWindow* window) {
  // The variable's data type is looked up first, and that type is then described.
  m_projects.describeDataType(m_projects.variableDataType(variable), window);
}

void AdapterViewServices::setCurrentVariablePath(const std::u16string& path) {
  m_projects.setCurrentVariablePath(path);
}

void AdapterViewServices::information(QWidget* parent, const QString& title,
                                      const QString& text) {
  ShowInformation(parent, title, text);
}

void* WidgetWindow::nativeHandle() {
  // A window that was never shown has no native handle yet; the programs then get none.
  return m_window && m_window->testAttribute(Qt::WA_WState_Created)
             ? reinterpret_cast<void*>(m_window->winId())
             : nullptr;
}

// The QPointer becomes null when the window is destroyed, so these calls then do nothing or answer
// false.
bool WidgetWindow::isEnabled() { return m_window && m_window->isEnabled(); }

void WidgetWindow::setEnabled(bool enabled) {
  if (m_window) m_window->setEnabled(enabled);
}

}  // namespace dk::gridedit::ui
