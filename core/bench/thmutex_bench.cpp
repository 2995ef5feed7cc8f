// ThMutex against std::mutex: uncontended acquire and release, and the same under contention.
#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

#include "threads/thmutex.h"
#include "threads/thmutexrec.h"

namespace {

ThMutex SharedMutex() {
  static ThMutex m = [] {
    ThMutex made = nullptr;
    ThMutexCreate(&made, "bench");
    return made;
  }();
  return m;
}

std::mutex gStdMutex;
long gGuarded = 0;

void BM_ThMutexAcquireRelease(benchmark::State& state) {
  ThMutex m = SharedMutex();
  for (auto _ : state) {
    ThMutexAcquire(m);
    ++gGuarded;
    ThMutexRelease(m);
  }
  benchmark::DoNotOptimize(gGuarded);
}

// The core's inline form of the same steps, as the managers take their own locks.
void BM_ThMutexCoreLock(benchmark::State& state) {
  ThMutex m = SharedMutex();
  for (auto _ : state) {
    dk::threads::CoreLock lock(m);
    ++gGuarded;
  }
  benchmark::DoNotOptimize(gGuarded);
}

void BM_StdMutexLockUnlock(benchmark::State& state) {
  for (auto _ : state) {
    gStdMutex.lock();
    ++gGuarded;
    gStdMutex.unlock();
  }
  benchmark::DoNotOptimize(gGuarded);
}

}  // namespace

BENCHMARK(BM_ThMutexAcquireRelease)->Threads(1)->Threads(4);
BENCHMARK(BM_ThMutexCoreLock)->Threads(1);
BENCHMARK(BM_StdMutexLockUnlock)->Threads(1)->Threads(4);
