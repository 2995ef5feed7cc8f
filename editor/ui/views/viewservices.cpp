#include "viewservices.h"

#include <atomic>

#include <QMessageBox>

namespace dk::gridedit::ui {

namespace {

class NoServices : public ViewServices {
 public:
  bool isBusy() override { return false; }
  std::u16string runDialogProgram(const std::u16string& cellText, const std::u16string&,
                                  TopLevelWindow*) override {
    return cellText;
  }
  Bytes customDataType(TopLevelWindow*) override { return {}; }
  void describeDataType(const VariableInterface&, TopLevelWindow*) override {}
  void setCurrentVariablePath(const std::u16string&) override {}
  void information(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
  }
};

std::atomic<ViewServices*> g_services{nullptr};

}  // namespace

ViewServices& Services() {
  static NoServices none;
  ViewServices* services = g_services.load(std::memory_order_acquire);
  return services ? *services : none;
}

void SetViewServices(ViewServices* services) {
  g_services.store(services, std::memory_order_release);
}

void* WidgetWindow::nativeHandle() {
  // A window that was never shown has no native handle yet; the programs then get none.
  return m_window && m_window->testAttribute(Qt::WA_WState_Created)
             ? reinterpret_cast<void*>(m_window->winId())
             : nullptr;
}

bool WidgetWindow::isEnabled() { return m_window && m_window->isEnabled(); }

void WidgetWindow::setEnabled(bool enabled) {
  if (m_window) m_window->setEnabled(enabled);
}

}  // namespace dk::gridedit::ui
