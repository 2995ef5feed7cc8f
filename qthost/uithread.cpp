// The Qt GUI thread and widget requests handed to it.
#include "qthost/uithread.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <system_error>
#include <thread>

#include "qthost/activateappfilter.h"
#include "qthost/droptargets.h"
#include "qthost/threadid.h"

namespace loomhost {
namespace {

// The longest a waiting caller sleeps without looking at the done flag.
constexpr int kWaitBoundMs = 10;

}  // namespace

bool QtUserInterfaceThread::Start() {
  try {
    std::thread(&QtUserInterfaceThread::Run, this).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock lock(startLock_);
  startCondition_.wait(lock, [this] { return started_; });
  return true;
}

void QtUserInterfaceThread::Run() {
  threadId_.store(CurrentThreadId(), std::memory_order_relaxed);
  if (QCoreApplication::instance() == nullptr) new QApplication(argc_, nullptr);

  // The loop gives this thread its event dispatcher also when the application lives elsewhere.
  auto* loop = new QEventLoop;
  QAbstractEventDispatcher::instance()->installNativeEventFilter(new ActivateAppFilter);
  if (qApp->thread() == QThread::currentThread()) qApp->installEventFilter(new DropTargetWatcher);
  loop_.store(loop, std::memory_order_release);
  {
    std::lock_guard lock(startLock_);
    started_ = true;
  }
  startCondition_.notify_all();

  for (;;) {
    ServePending();
    // A plain processEvents sends no deferred deletion posted outside an event handler, nor one
    // posted from another thread: send them here, where no nested loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    loop->processEvents(QEventLoop::WaitForMoreEvents);
  }
}

QWidget* QtUserInterfaceThread::MakeWidget(WidgetFactory factory) {
  QWidget* widget = factory();
  if (widget == nullptr) return nullptr;
  widget->winId();
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (AsDropTarget(child) != nullptr) child->winId();
  return widget;
}

void QtUserInterfaceThread::ServePending() {
  WidgetFactory factory = pending_.load(std::memory_order_acquire);
  if (factory == nullptr) return;
  created_.store(MakeWidget(factory), std::memory_order_relaxed);
  pending_.store(nullptr, std::memory_order_relaxed);
  std::lock_guard lock(wakeLock_);
  done_.store(true, std::memory_order_release);
  waiter_.load(std::memory_order_relaxed)->wakeUp();
}

bool QtUserInterfaceThread::IsCurrent() const {
  return CurrentThreadId() == threadId_.load(std::memory_order_relaxed);
}

void QtUserInterfaceThread::WaitUntilDone(QEventLoop& loop) {
  // The flag is read afresh before every pass; the Qt GUI thread wakes this thread's dispatcher
  // after setting it, and a wake-up that comes before the wait is kept by the dispatcher. A
  // dispatcher that delivers posted events once per pass (Windows) can pass over a wake-up that
  // comes while this wait runs inside such a delivery: a coarse timer bounds the wait then.
  // The Qt GUI thread's own wait has no such bound, so while the request is still pending each
  // pass wakes it again: a wake-up it passed over the same way is then never lost.
  QTimer bound;
  bound.start(kWaitBoundMs);
  while (!done_.load(std::memory_order_acquire)) {
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (pending_.load(std::memory_order_acquire) != nullptr)
      loop_.load(std::memory_order_acquire)->wakeUp();
  }
  std::lock_guard lock(wakeLock_);
}

QWidget* QtUserInterfaceThread::Request(WidgetFactory factory) {
  QEventLoop loop;  // makes this thread's event dispatcher when it has none yet
  waiter_.store(QAbstractEventDispatcher::instance(), std::memory_order_relaxed);
  done_.store(false, std::memory_order_relaxed);
  pending_.store(factory, std::memory_order_release);
  loop_.load(std::memory_order_acquire)->wakeUp();
  WaitUntilDone(loop);
  return created_.exchange(nullptr, std::memory_order_relaxed);
}

void QtUserInterfaceThread::CallFactory(WidgetFactory factory, QWidget** out) {
  if (factory == nullptr) return;
  const std::uint32_t self = CurrentThreadId();
  QWidget* widget = nullptr;
  if (self == threadId_.load(std::memory_order_relaxed)) {
    // Only this thread's own loop runs factories: waiting here would wait for ever.
    widget = MakeWidget(factory);
  } else if (owner_.load(std::memory_order_relaxed) == self) {
    // Made while this thread serves its events in a wait of its own: let the outer request
    // finish, keep its widget aside, and hand this one over in the same way.
    QEventLoop loop;
    WaitUntilDone(loop);
    QWidget* outer = created_.exchange(nullptr, std::memory_order_relaxed);
    widget = Request(factory);
    created_.store(outer, std::memory_order_relaxed);
  } else {
    QMutexLocker lock(&mutex_);
    owner_.store(self, std::memory_order_relaxed);
    widget = Request(factory);
    owner_.store(0, std::memory_order_relaxed);
  }
  if (out != nullptr) *out = widget;
}

}  // namespace loomhost
