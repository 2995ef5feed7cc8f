// The CPU a thread spends while it waits for a dispatched item request, as a share of the wall
// time of the wait, beside the share of a plain sleep of the same length (the reference).
#include "bench/waitshare.h"
#include "uiplatform.h"

namespace {

void BM_SleepReference(benchmark::State& state) { dk::gridedit::bench::SleepReference(state); }
BENCHMARK(BM_SleepReference)->Iterations(20)->UseRealTime();

// The waiting thread is the GUI thread of the toolkit-free platform: it serves its (empty)
// queue in passes of at most 1 ms until the host completes.
void BM_DispatchedRequestWait(benchmark::State& state) {
  dk::gridedit::QueueUiPlatform platform;
  platform.bindGuiThread();
  dk::gridedit::SetUiPlatform(&platform);
  dk::gridedit::bench::MeasureDispatchedRequestWait(state);
  dk::gridedit::SetUiPlatform(nullptr);
}
BENCHMARK(BM_DispatchedRequestWait)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
