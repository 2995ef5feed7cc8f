// QtUserInterfaceThread: the Qt GUI thread, which owns the process's Qt application object when
// it made it, runs an event loop that never ends, and builds widgets for callers on other threads.
//
// It is a plain native thread: Qt 5 makes the first thread that touches Qt its main thread, so
// the thread creates the application before any other Qt object exists and its starter waits
// until it is up without touching Qt itself.
#pragma once

#include <QMutex>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "qthost/loomhost.h"

class QAbstractEventDispatcher;
class QEventLoop;

namespace loomhost {

class QtUserInterfaceThread {
 public:
  QtUserInterfaceThread() = default;
  QtUserInterfaceThread(const QtUserInterfaceThread&) = delete;
  QtUserInterfaceThread& operator=(const QtUserInterfaceThread&) = delete;

  // Starts the thread; returns once the application, the filter and the event loop are up.
  // False when no thread could be started.
  bool Start();

  // Runs factory on the Qt GUI thread and stores its widget in *out (when out is given). The
  // caller serves its own events while it waits. On the Qt GUI thread itself the factory runs at
  // once; a request made while the same thread waits for another one is served after it.
  void CallFactory(WidgetFactory factory, QWidget** out);

  // True on the Qt GUI thread.
  bool IsCurrent() const;

 private:
  void Run();
  // The factory's widget with its native window, and those of its drop targets, made.
  QWidget* MakeWidget(WidgetFactory factory);
  // The pending factory, run on the Qt GUI thread, and its result handed back.
  void ServePending();
  // One request handed to the Qt GUI thread and waited for; the caller holds the mutex.
  QWidget* Request(WidgetFactory factory);
  // Waits, serving the calling thread's events, until the done flag is set and the Qt GUI
  // thread has finished waking this thread.
  void WaitUntilDone(QEventLoop& loop);

  // Hand-off between a waiting caller and the Qt GUI thread: the caller stores its dispatcher,
  // clears the flag and stores the factory (release); the Qt GUI thread stores the widget,
  // clears the factory and sets the flag (release) under wakeLock_, then wakes the caller's
  // dispatcher; the caller reads the widget after seeing the flag (acquire).
  std::atomic<QWidget*> created_{nullptr};
  std::atomic<QEventLoop*> loop_{nullptr};
  QMutex mutex_;  // serialises requests from different threads
  std::atomic<bool> done_{false};
  std::atomic<WidgetFactory> pending_{nullptr};
  std::atomic<QAbstractEventDispatcher*> waiter_{nullptr};
  // Held by the Qt GUI thread while it sets the flag and wakes the caller, and taken once by the
  // caller after it saw the flag: the caller's thread, and its dispatcher, outlive the wake-up.
  std::mutex wakeLock_;
  // The thread that holds mutex_, 0 for none: tells a nested request on that thread.
  std::atomic<std::uint32_t> owner_{0};

  std::atomic<std::uint32_t> threadId_{0};
  int argc_ = 0;  // the application's argument count lives as long as the application

  std::mutex startLock_;
  std::condition_variable startCondition_;
  bool started_ = false;
};

}  // namespace loomhost
