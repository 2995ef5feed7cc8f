// The CPU a thread spends while it waits for a dispatched item request, as a share of the wall
// time of the wait, beside the share of a plain sleep of the same length (the reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "projectitemrequest.h"
#include "projectwindow/projectwindow.h"
#include "uiplatform.h"

namespace {

using dk::project::standin::ItemKind;
using dk::project::standin::ProjectWindow;

constexpr int kCompletionMs = 50;

template <typename Wait>
void MeasureCpuShare(benchmark::State& state, Wait wait) {
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    std::clock_t cpuStart = std::clock();
    auto wallStart = std::chrono::steady_clock::now();
    wait();
    cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  }
  state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}

void BM_SleepReference(benchmark::State& state) {
  MeasureCpuShare(state, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kCompletionMs));
  });
}
BENCHMARK(BM_SleepReference)->Iterations(20)->UseRealTime();

// The waiting thread is the GUI thread of the toolkit-free platform: it serves its (empty)
// queue in passes of at most 1 ms until the host completes.
void BM_DispatchedRequestWait(benchmark::State& state) {
  dk::gridedit::QueueUiPlatform platform;
  platform.bindGuiThread();
  dk::gridedit::SetUiPlatform(&platform);
  {
    ProjectWindow window;
    auto* project = window.addProject(u"P");
    project->setMustDispatch(true);
    project->setCompletionDelayMs(kCompletionMs);
    auto* item = project->item()->add(ItemKind::kVariable, u"V");
    MeasureCpuShare(state, [&] {
      dk::gridedit::ProjectItemRequest request(item->asItem());
      dk::com::BSTR name = nullptr;
      request.getName(&name);
      dk::com::SysFreeString(name);
    });
    project->drain();
  }
  dk::gridedit::SetUiPlatform(nullptr);
}
BENCHMARK(BM_DispatchedRequestWait)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
