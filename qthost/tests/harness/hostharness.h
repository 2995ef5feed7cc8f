// The stand-in host of the Loomhost tests: a recording client, drop-target widgets, a host
// thread that runs tasks, a recording reporter, and ways to wait and to feed the native filter.
#pragma once

#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qthost/loomhost.h"

namespace loomhost::testing {

// The host's client: counts its references and records each widget it is told of.
class RecordingClient final : public ILoomhostClient {
 public:
  struct Notice {
    WId window;
    std::uint32_t threadId;
  };

  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return ++references_; }
  std::uint32_t DK_STDCALL Release() override { return --references_; }
  dk::com::HRESULT DK_STDCALL WidgetCreated(WId window) override;

  std::int32_t references() const { return references_; }
  std::vector<Notice> notices() const;

 private:
  std::atomic<std::int32_t> references_{0};
  mutable std::mutex lock_;
  std::vector<Notice> notices_;
};

// A host widget class that accepts drops: QWidget beside IQtDropTarget. Qt owns it; the
// references are only counted.
class DropTargetWidget : public QWidget, public IQtDropTarget {
 public:
  explicit DropTargetWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return ++references_; }
  std::uint32_t DK_STDCALL Release() override { return --references_; }
  std::int32_t references() const { return references_; }

 private:
  std::atomic<std::int32_t> references_{0};
};

// A host thread that runs the tasks it is given, one at a time, until it is destroyed.
class HostThread {
 public:
  HostThread();
  ~HostThread();
  // Runs task on the thread and waits for it.
  void Run(std::function<void()> task);
  std::uint32_t id() const { return id_; }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::uint32_t id_ = 0;
  std::thread thread_;
};

// Switches the foundation's reports on and records the text of each from now on instead of
// showing it.
void RecordReports();
std::vector<std::string> RecordedReports();

// Polls condition until it holds or the time is up: whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

// The Qt GUI thread's native event filters, handed an event that is no activation message, as
// the dispatcher hands them each native event; to be called on the Qt GUI thread.
void FeedNonActivationEvent();

// Ends the test program with its result without running the process's exit handlers: the Qt GUI
// thread and its application live as long as the process and are never torn down.
[[noreturn]] void ExitTestProgram(int result);

}  // namespace loomhost::testing
