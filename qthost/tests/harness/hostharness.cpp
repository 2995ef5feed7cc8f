// The stand-in host of the Loomhost tests.
#include "hostharness.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <future>

#include "exceptions/report.h"
#include "qthost/threadid.h"

namespace loomhost::testing {

// Answers no interface for every IID; out must not be null.
dk::com::HRESULT RecordingClient::QueryInterface(const dk::com::IID&, void** out) {
  *out = nullptr;
  return dk::com::E_NOINTERFACE;
}

// Records the thread each notice arrives on, so tests can check the client is told on the calling
// thread.
dk::com::HRESULT RecordingClient::WidgetCreated(WId window) {
  std::lock_guard lock(lock_);
  notices_.push_back({window, CurrentThreadId()});
  return dk::com::S_OK;
}

// Returns a copy taken under the lock, so a test can read while notices are still being added.
std::vector<RecordingClient::Notice> RecordingClient::notices() const {
  std::lock_guard lock(lock_);
  return notices_;
}

dk::com::HRESULT DropTargetWidget::QueryInterface(const dk::com::IID&, void** out) {
  *out = nullptr;
  return dk::com::E_NOINTERFACE;
}

// The constructor blocks on the future until the worker has recorded its id, so id() is valid once
// it returns.
HostThread::HostThread() {
  std::promise<std::uint32_t> started;
  auto startedId = started.get_future();
  thread_ = std::thread([this, &started] {
    started.set_value(CurrentThreadId());
    std::unique_lock lock(lock_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Exits only when woken with an empty queue; tasks queued before stopping still run first.
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      // The lock is dropped while the task runs, and the task is popped only after it finishes, so
      // Run's wait ends only once the task has run.
      lock.unlock();
      task();
      lock.lock();
      tasks_.pop_front();
      changed_.notify_all();
    }
  });
  id_ = startedId.get();
}

HostThread::~HostThread() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HostThread::Run(std::function<void()> task) {
  std::unique_lock lock(lock_);
  tasks_.push_back(std::move(task));
  changed_.notify_all();
  // Waits until the whole queue is empty, not just until this task has run.
  changed_.wait(lock, [this] { return tasks_.empty(); });
}

namespace {

std::mutex gReportLock;
std::vector<std::string> gReports;

// Turns reports on; RecordBox keeps each text and returns 1 instead of showing a box.
std::int32_t ReportsOn() { return 1; }

std::int32_t RecordBox(void*, const char* text, const char*, std::uint32_t) {
  std::lock_guard lock(gReportLock);
  gReports.emplace_back(text);
  return 1;
}

}  // namespace

void RecordReports() {
  kv::hbq::exception::SetReportCalls({.readShowSwitch = &ReportsOn, .messageBox = &RecordBox});
}

std::vector<std::string> RecordedReports() {
  std::lock_guard lock(gReportLock);
  return gReports;
}

// The condition is checked first, so one that already holds returns at once; otherwise it is
// polled every 2 ms until the limit has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The name is given as the event type, with null message and result pointers.
void FeedNonActivationEvent() {
  QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("dk_test_event"),
                                                          nullptr, nullptr);
}


}  // namespace loomhost::testing
