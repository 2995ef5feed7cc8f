// Loomhost's costs: the CreateWidget round trip for an empty widget, against Qt's own blocking
// call into the same thread; and the processor time the waiting caller burns per second of
// waiting, against a caller that polls its events in passes of 1 millisecond.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <thread>

#include "qthost/loomhost.h"

namespace {

ILoomhost* Host() {
  static ILoomhost* host = [] {
    ILoomhost* made = nullptr;
    GetLoomhost(&made, nullptr);
    return made;
  }();
  return host;
}

// Keeps one widget alive at a time, deleting the last one on the Qt GUI thread.
QWidget* gLast = nullptr;
QWidget* EmptyWidget() {
  delete gLast;
  gLast = new QWidget;
  return gLast;
}

void BM_CreateWidgetRoundTrip(benchmark::State& state) {
  ILoomhost* host = Host();
  for (auto _ : state) {
    QWidget* widget = nullptr;
    host->CreateWidget(&EmptyWidget, &widget);
    benchmark::DoNotOptimize(widget);
  }
}
BENCHMARK(BM_CreateWidgetRoundTrip);

// Reference: the same widget made through a blocking queued call to the Qt GUI thread.
void BM_BlockingQueuedCallReference(benchmark::State& state) {
  Host();
  QObject* onQtThread = QCoreApplication::instance();
  for (auto _ : state) {
    QWidget* widget = nullptr;
    QMetaObject::invokeMethod(
        onQtThread, [&widget] { widget = EmptyWidget(); }, Qt::BlockingQueuedConnection);
    benchmark::DoNotOptimize(widget);
  }
}
BENCHMARK(BM_BlockingQueuedCallReference);

constexpr auto kWait = std::chrono::milliseconds(200);

QWidget* SlowFactory() {
  std::this_thread::sleep_for(kWait);
  return nullptr;
}

// The process's processor time is the caller's: the Qt GUI thread sleeps in the factory.
void ReportCpuShare(benchmark::State& state, double cpuSeconds, double wallSeconds) {
  state.counters["cpu_per_wait_second"] = cpuSeconds / wallSeconds;
}

void BM_WaitingCallerCpu(benchmark::State& state) {
  ILoomhost* host = Host();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    QWidget* none = nullptr;
    host->CreateWidget(&SlowFactory, &none);
    cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  }
  ReportCpuShare(state, cpu, wall);
}
BENCHMARK(BM_WaitingCallerCpu)->Iterations(5)->UseRealTime();

// Reference: a caller that serves its events in passes of at most 1 millisecond until done.
void BM_PollingCallerCpuReference(benchmark::State& state) {
  Host();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread worker([&done] {
      std::this_thread::sleep_for(kWait);
      done = true;
    });
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    QEventLoop loop;
    while (!done) loop.processEvents(QEventLoop::AllEvents, 1);
    cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    worker.join();
  }
  ReportCpuShare(state, cpu, wall);
}
BENCHMARK(BM_PollingCallerCpuReference)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  std::_Exit(0);  // the Qt GUI thread lasts as long as the process
}
