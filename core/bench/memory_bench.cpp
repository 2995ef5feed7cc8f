// Data-zone handles and pointers against malloc and free of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "memory/memory.h"

namespace {

void BM_DSNewDisposeHandle(benchmark::State& state) {
  const auto size = static_cast<uint32>(state.range(0));
  for (auto _ : state) {
    DSHandle h = DSNewHandle(size);
    benchmark::DoNotOptimize(h);
    DSDisposeHandle(h);
  }
}

void BM_DSNewDisposePtr(benchmark::State& state) {
  const auto size = static_cast<uint32>(state.range(0));
  for (auto _ : state) {
    UPtr p = DSNewPtr(size);
    benchmark::DoNotOptimize(p);
    DSDisposePtr(p);
  }
}

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// Every change of size moves the data, against a realloc that may grow in place.
void BM_DSSetHandleSize(benchmark::State& state) {
  const auto size = static_cast<uint32>(state.range(0));
  DSHandle h = DSNewHandle(size);
  for (auto _ : state) {
    DSSetHandleSize(h, size * 2);
    DSSetHandleSize(h, size);
  }
  DSDisposeHandle(h);
}

void BM_Realloc(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  void* p = std::malloc(size);
  for (auto _ : state) {
    p = std::realloc(p, size * 2);
    benchmark::DoNotOptimize(p);
    p = std::realloc(p, size);
    benchmark::DoNotOptimize(p);
  }
  std::free(p);
}

}  // namespace

BENCHMARK(BM_DSNewDisposeHandle)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_DSNewDisposePtr)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_DSNewDisposeHandle)->Arg(64)->Threads(4);
BENCHMARK(BM_MallocFree)->Arg(64)->Threads(4);
BENCHMARK(BM_DSSetHandleSize)->Arg(64)->Arg(4096);
BENCHMARK(BM_Realloc)->Arg(64)->Arg(4096);
