// Data-zone handles and pointers against malloc and free of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "memory/memory.h"

namespace {

// Small sizes as a node table's handles have them, one chosen by the handle's index.
uint32 SmallSize(size_t i) {
  static constexpr uint32 kSizes[] = {8, 24, 12, 40, 16, 4, 32, 20};
  return kSizes[i % (sizeof kSizes / sizeof kSizes[0])];
}

// The next index of a fixed pseudo-random sequence over [0, n).
size_t NextVictim(uint64_t* seed, size_t n) {
  *seed = *seed * 6364136223846793005u + 1442695040888963407u;
  return static_cast<size_t>((*seed >> 33) % n);
}

// A host's handle made straight from malloc: a master-pointer cell and the data.
void** MallocHandle(size_t i) {
  auto** h = static_cast<void**>(std::malloc(sizeof(void*)));
  *h = std::malloc(SmallSize(i));
  return h;
}

void FreeMallocHandle(void** h) {
  std::free(*h);
  std::free(h);
}

// A parse's node table: n small blocks made one after the other and kept, then all given back
// in the order made. Items are blocks, each made and given back once.
template <typename Block, typename Make, typename Dispose>
void LiveSet(benchmark::State& state, Make make, Dispose dispose) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Block> live(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) live[i] = make(i);
    benchmark::DoNotOptimize(live.data());
    for (Block b : live) dispose(b);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Among n live blocks, one chosen at random is given back and a new one takes its place.
// Items are such replacements.
template <typename Block, typename Make, typename Dispose>
void ChurnInLiveSet(benchmark::State& state, Make make, Dispose dispose) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Block> live(n);
  for (size_t i = 0; i < n; ++i) live[i] = make(i);
  uint64_t seed = 1;
  for (auto _ : state) {
    const size_t i = NextVictim(&seed, n);
    dispose(live[i]);
    live[i] = make(i);
    benchmark::DoNotOptimize(live[i]);
  }
  for (Block b : live) dispose(b);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

DSHandle SmallHandle(size_t i) { return DSNewHandle(SmallSize(i)); }
UPtr SmallPtr(size_t i) { return DSNewPtr(SmallSize(i)); }

void BM_HandleLiveSet(benchmark::State& state) { LiveSet<DSHandle>(state, SmallHandle, DSDisposeHandle); }
void BM_PtrLiveSet(benchmark::State& state) { LiveSet<UPtr>(state, SmallPtr, DSDisposePtr); }
// The reference: the same sizes as a host without a zone makes its handles.
void BM_MallocLiveSet(benchmark::State& state) { LiveSet<void**>(state, MallocHandle, FreeMallocHandle); }

void BM_HandleChurnInLiveSet(benchmark::State& state) {
  ChurnInLiveSet<DSHandle>(state, SmallHandle, DSDisposeHandle);
}
void BM_MallocChurnInLiveSet(benchmark::State& state) {
  ChurnInLiveSet<void**>(state, MallocHandle, FreeMallocHandle);
}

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
BENCHMARK(BM_HandleLiveSet)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PtrLiveSet)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocLiveSet)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleChurnInLiveSet)->Arg(500000);
BENCHMARK(BM_MallocChurnInLiveSet)->Arg(500000);
