// What the wait benchmarks share: the CPU a waiting thread spends as a share of the wall time
// of its wait, the plain sleep of the same length that is their reference, and the wait for a
// dispatched item request that the host completes late.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "projectitemrequest.h"
#include "projectwindow/projectwindow.h"

namespace dk::gridedit::bench {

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

inline void SleepReference(benchmark::State& state) {
  MeasureCpuShare(state, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kCompletionMs));
  });
}

// The calling thread asks a project that must dispatch for an item's name; the host completes
// the request kCompletionMs later.
inline void MeasureDispatchedRequestWait(benchmark::State& state) {
  using dk::project::standin::ItemKind;
  dk::project::standin::ProjectWindow window;
  auto* project = window.addProject(u"P");
  project->setMustDispatch(true);
  project->setCompletionDelayMs(kCompletionMs);
  auto* item = project->item()->add(ItemKind::kVariable, u"V");
  MeasureCpuShare(state, [&] {
    ProjectItemRequest request(item->asItem());
    dk::com::BSTR name = nullptr;
    request.getName(&name);
    dk::com::SysFreeString(name);
  });
  project->drain();
}

}  // namespace dk::gridedit::bench
