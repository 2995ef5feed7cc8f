#include "qtuiplatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include "diagnostics/debugoutput.h"
#include "prompts.h"
#include "varprogressdialog.h"

namespace dk::gridedit {

namespace {

// Lives on the application object's thread and runs the work that reaches it there; other
// events of type 1000 are not its own and are left to the base class.
class WorkReceiver : public QObject {
 protected:
  void customEvent(QEvent* event) override {
    if (auto* work = dynamic_cast<PostedWorkEvent*>(event)) {
      work->run();
      return;
    }
    QObject::customEvent(event);
  }
};

class DialogProgress : public ProgressSession {
 public:
  DialogProgress(int32_t maximum, QWidget* frozen) : m_dialog(maximum, frozen) {}
  void step() override { m_dialog.step(); }

 private:
  ui::VarProgressDialog m_dialog;
};

// The texts the core shows are those of its table model.
QString Translated(const std::u16string& text) {
  return QCoreApplication::translate("VarListTableModel",
                                     QString::fromStdU16String(text).toUtf8().constData());
}

}  // namespace

QtUiPlatform::QtUiPlatform() : m_receiver(new WorkReceiver) {
  if (QCoreApplication* app = QCoreApplication::instance()) m_receiver->moveToThread(app->thread());
}

QtUiPlatform::~QtUiPlatform() {
  // Work still queued for it is dropped with the object.
  m_receiver->deleteLater();
}

void QtUiPlatform::processEvents(int maxMs) {
  QEventLoop loop;
  loop.processEvents(QEventLoop::AllEvents, maxMs < 0 ? 0 : maxMs);
}

void QtUiPlatform::postToGuiThread(std::function<void()> work) {
  QCoreApplication::postEvent(m_receiver, new PostedWorkEvent(std::move(work)));
}

bool QtUiPlatform::isGuiThread() const {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void QtUiPlatform::warning(const std::string& text) { qWarning("%s", text.c_str()); }

void QtUiPlatform::checkFailed(const std::string& text) {
  CheckReporter reporter;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    reporter = m_reporter;
  }
  if (reporter) {
    reporter(text);
    return;
  }
  qCritical("ASSERT: \"%s\" in the Tagsheet editor", text.c_str());
}

void QtUiPlatform::debugOutput(const std::string& text) { WriteDebuggerText(text.c_str()); }

void QtUiPlatform::warningBox(const std::u16string& title, const std::u16string& text) {
  ui::CurrentPrompts().warning(nullptr, Translated(title), Translated(text));
}

std::unique_ptr<ProgressSession> QtUiPlatform::openProgress(int32_t maximum, void* view) {
  return std::make_unique<DialogProgress>(maximum, m_viewWidgets.value(view));
}

std::u16string QtUiPlatform::translate(const std::u16string& text) {
  return Translated(text).toStdU16String();
}

void QtUiPlatform::setViewWidget(const void* view, QWidget* widget) {
  if (widget) {
    m_viewWidgets.insert(view, widget);
  } else {
    m_viewWidgets.remove(view);
  }
}

void QtUiPlatform::setCheckReporter(CheckReporter reporter) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_reporter = std::move(reporter);
}

QtUiPlatform& InstallQtUiPlatform() {
  // Never destroyed: host threads may still post while the process ends.
  static QtUiPlatform* const platform = [] {
    auto* made = new QtUiPlatform;
    SetUiPlatform(made);
    return made;
  }();
  return *platform;
}

}  // namespace dk::gridedit
