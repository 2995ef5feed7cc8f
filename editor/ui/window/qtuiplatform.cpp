#include "qtuiplatform.h"

#include <algorithm>
#include <cstdint>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include "diagnostics/debugoutput.h"
#include "prompts.h"
#include "varprogressdialog.h"

namespace dk::gridedit {

namespace {

#ifdef Q_OS_WIN
// Windows gives a precise timer, or one under 20 ms, a multimedia timer on a thread of its own,
// whose expiry reaches the waiting thread through the dispatcher's wake-up: under Wine such a
// timer costs most of a core, and the dispatcher can pass over that wake-up as over a
// completion's, and the pass then sleeps for ever. A coarse timer of 20 ms or more is a timer
// message of the thread's own queue. A waiting pass there sleeps at least this long on one;
// what it waits for ends it earlier through a wake or an event.
constexpr int kShortestBoundMs = 20;
constexpr Qt::TimerType kBoundTimer = Qt::CoarseTimer;
#else
constexpr int kShortestBoundMs = 1;
constexpr Qt::TimerType kBoundTimer = Qt::PreciseTimer;
#endif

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

// Lives on the application object's thread and runs the work that reaches it there; other
// events of type 1000 are not its own and are left to the base class.
class WorkReceiver : public QObject {
 public:
  explicit WorkReceiver(QtUiPlatform& platform) : m_platform(platform) {}

 protected:
  void customEvent(QEvent* event) override {
    if (auto* work = dynamic_cast<PostedWorkEvent*>(event)) {
      work->run();
      // Work that ran may have ended a waiting thread's wait.
      m_platform.wakeWaiters();
      return;
    }
    QObject::customEvent(event);
  }

 private:
  QtUiPlatform& m_platform;
};

QtUiPlatform::QtUiPlatform() : m_receiver(new WorkReceiver(*this)) {
  if (QCoreApplication* app = QCoreApplication::instance()) m_receiver->moveToThread(app->thread());
}

QtUiPlatform::~QtUiPlatform() {
  // Work still queued for it is dropped with the object.
  m_receiver->deleteLater();
}

void QtUiPlatform::processEvents(int maxMs) {
  QEventLoop loop;  // gives the thread its event dispatcher when it has none yet
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (maxMs <= 0 || !dispatcher) {
    loop.processEvents(QEventLoop::AllEvents);
    return;
  }
  // Only the threads listed at the moment of a wake are woken (WaitingPasses says how a wake
  // between two passes and a wait that goes on are treated). The timer bounds the sleep: a flag
  // set from another thread without a wake (a deferred event done on the GUI thread) is seen
  // when it expires.
  bool woken = false;
  {
    std::lock_guard<std::mutex> guard(m_waitersLock);
    woken = WaitingPasses::wokenSincePreviousPass();
    if (!woken) m_waiters.push_back(dispatcher);
  }
  bool boundReached = false;
  if (woken) {
    loop.processEvents(QEventLoop::AllEvents);
  } else {
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(kBoundTimer);
    QObject::connect(&bound, &QTimer::timeout, [&boundReached] { boundReached = true; });
    bound.start(WaitingPasses::sleepBound(std::max(maxMs, kShortestBoundMs)));
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  {
    std::lock_guard<std::mutex> guard(m_waitersLock);
    if (!woken) m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), dispatcher));
  }
  WaitingPasses::passEnded(boundReached);
}

void QtUiPlatform::wakeWaiters() {
  std::lock_guard<std::mutex> guard(m_waitersLock);
  WaitingPasses::countWake();
  for (QAbstractEventDispatcher* waiter : m_waiters) waiter->wakeUp();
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
