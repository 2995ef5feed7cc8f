// The editor core's GUI-toolkit seam made with Qt: local event-loop passes, work posted to the
// GUI thread as events of type 1000, Qt's warning output, a replaceable reporter of failed
// internal checks, the debugger output, warning boxes, progress dialogs and translation.
#pragma once

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "uiplatform.h"

class QAbstractEventDispatcher;
class QObject;

namespace dk::gridedit {

// Work for the GUI thread, carried as a posted event of the editor's one event type (1000).
class PostedWorkEvent : public QEvent {
 public:
  explicit PostedWorkEvent(std::function<void()> work)
      : QEvent(QEvent::User), m_work(std::move(work)) {}
  void run() {
    if (m_work) m_work();
  }

 private:
  std::function<void()> m_work;
};

class QtUiPlatform : public UiPlatform {
 public:
  using CheckReporter = std::function<void(const std::string& text)>;

  // Needs the application object: posted work is received by an object of its thread.
  QtUiPlatform();
  ~QtUiPlatform() override;
  QtUiPlatform(const QtUiPlatform&) = delete;
  QtUiPlatform& operator=(const QtUiPlatform&) = delete;

  // Sleeps in the calling thread's event dispatcher until an event of that thread arrives,
  // posted work has run on the GUI thread or a waiter is woken (either may end the caller's
  // wait), or maxMs have passed; then processes what is pending. A wake that came since the
  // thread's previous pass ended lets the pass process without sleeping.
  void processEvents(int maxMs) override;
  void postToGuiThread(std::function<void()> work) override;
  // Wakes every thread sleeping in a pass.
  void wakeWaiters() override;
  bool isGuiThread() const override;
  void warning(const std::string& text) override;
  void checkFailed(const std::string& text) override;
  void debugOutput(const std::string& text) override;
  // Through the editor's prompts, translated.
  void warningBox(const std::u16string& title, const std::u16string& text) override;
  // A VarProgressDialog over the widget registered for the view (none for an unknown view).
  std::unique_ptr<ProgressSession> openProgress(int32_t maximum, void* view) override;
  std::u16string translate(const std::u16string& text) override;

  // The core names the view of a model by its own handle; the window registers the widget that
  // shows it, whose repainting a progress dialog stops. Null forgets the handle.
  void setViewWidget(const void* view, QWidget* widget);

  // Qt's own assertion handler ends the process; failed checks go to this reporter instead.
  // Null restores the default, which writes the check in the form of Qt's assertion text to
  // the critical output and goes on.
  void setCheckReporter(CheckReporter reporter);

 private:
  QObject* m_receiver;
  std::mutex m_lock;
  // The dispatchers of the threads sleeping in a pass, once per pass.
  std::mutex m_waitersLock;
  std::vector<QAbstractEventDispatcher*> m_waiters;
  CheckReporter m_reporter;
  // Used on the GUI thread only.
  QHash<const void*, QPointer<QWidget>> m_viewWidgets;
};

// The process's Qt platform, installed as the editor core's platform on the first call (made
// once the application object exists); later calls answer the same object.
QtUiPlatform& InstallQtUiPlatform();

}  // namespace dk::gridedit
