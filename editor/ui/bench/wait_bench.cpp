// The CPU that waiting threads spend with the Qt platform, as a share of the wall time of the
// wait (process CPU time over wall time), beside the share of a plain sleep of the same length
// (the reference): the GUI thread waiting for a dispatched item request that the host completes
// late, and a host thread waiting until the GUI thread has carried out its deferred event.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "deferredevents.h"
#include "bench/waitshare.h"
#include "qtuiplatform.h"

namespace {

using dk::gridedit::bench::kCompletionMs;
using dk::gridedit::bench::MeasureCpuShare;
void BM_SleepReference(benchmark::State& state) { dk::gridedit::bench::SleepReference(state); }
BENCHMARK(BM_SleepReference)->Iterations(20)->UseRealTime();

// The GUI thread waits in its local loop; the host's dispatcher thread completes after 50 ms.
void BM_GuiThreadWaitsForHostCompletion(benchmark::State& state) {
  dk::gridedit::InstallQtUiPlatform();
  dk::gridedit::bench::MeasureDispatchedRequestWait(state);
}
BENCHMARK(BM_GuiThreadWaitsForHostCompletion)->Iterations(20)->UseRealTime();

class Mark : public dk::gridedit::DeferredActionEvent {
 public:
  explicit Mark(std::atomic<uint8_t>* done) : m_done(done) {}
  void execute() override { m_done->store(1, std::memory_order_release); }
  std::unique_ptr<DeferredActionEvent> clone() const override { return nullptr; }

 private:
  std::atomic<uint8_t>* m_done;
};

// A host thread posts a deferred event and waits for it; the GUI thread is busy elsewhere for
// 50 ms (asleep, so that only the waiter's CPU counts) and then carries it out. The host
// thread lives across the iterations, as the host's threads do.
void BM_HostThreadWaitsForPostedEvent(benchmark::State& state) {
  dk::gridedit::InstallQtUiPlatform();
  QAbstractEventDispatcher* gui = QAbstractEventDispatcher::instance();
  std::mutex lock;
  std::condition_variable changed;
  int requested = 0, finished = 0;
  bool stop = false;
  std::thread host([&] {
    for (int served = 0;; ++served) {
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stop || requested > served; });
        if (stop) return;
      }
      std::atomic<uint8_t> done{0};
      dk::gridedit::DeferredActionEventDispatcher::post(std::make_unique<Mark>(&done), &done);
      {
        std::lock_guard<std::mutex> hold(lock);
        ++finished;
      }
      gui->wakeUp();
    }
  });
  auto finishedCount = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return finished;
  };
  MeasureCpuShare(state, [&] {
    int target = 0;
    {
      std::lock_guard<std::mutex> hold(lock);
      target = ++requested;
    }
    changed.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(kCompletionMs));
    while (finishedCount() < target) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  changed.notify_all();
  host.join();
}
BENCHMARK(BM_HostThreadWaitsForPostedEvent)->Iterations(20)->UseRealTime();

}  // namespace
