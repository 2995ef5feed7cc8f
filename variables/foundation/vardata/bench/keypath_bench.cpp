// Key-path reads through property dictionaries of 10, 100 and 1,000 keys: a two-id path (group,
// key) against two finds in std::map<double, double> of the same size, and the value objects
// objects and heap blocks made while reading (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>

#include "vardata/keypath.h"
#include "vardata/vardata.h"
#include "zevurov_testing.h"

namespace {
std::atomic<int64_t> gAllocations{0};
}

// Every heap block of the program, the value library's included, is counted.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using kv::hbq::VarData;

VarData Key(uint32_t id) { return VarData(static_cast<double>(id), VarData::kRepDouble); }

// keys numbered entries, and under id keys a group of keys numbered entries.
VarData PropertyDictionary(uint32_t keys) {
  VarData group = VarData::NewDictionary();
  VarData root = VarData::NewDictionary();
  for (uint32_t id = 0; id < keys; ++id) {
    group[Key(id)] = Key(id);
    root[Key(id)] = Key(id);
  }
  root[Key(keys)] = group;
  return root;
}

void BM_GetValueAtKeyPath(benchmark::State& state) {
  auto keys = static_cast<uint32_t>(state.range(0));
  VarData root = PropertyDictionary(keys);
  VarData shared = root;  // property objects read dictionaries that others share
  int32_t before = ZevurovLiveObjects();
  int64_t allocations = gAllocations;
  uint32_t path[2] = {keys, 0};
  for (auto _ : state) {
    path[1] = (path[1] + 7) % keys;
    benchmark::DoNotOptimize(kv::hbq::FindValueAtKeyPath(shared, path, 2));
  }
  // Per read: any block or object made inside the loop shows as a nonzero average.
  state.counters["objects_per_read"] = benchmark::Counter(
      ZevurovLiveObjects() - before, benchmark::Counter::kAvgIterations);
  state.counters["heap_blocks_per_read"] = benchmark::Counter(
      static_cast<double>(gAllocations - allocations), benchmark::Counter::kAvgIterations);
}

void BM_StdMapReference(benchmark::State& state) {
  auto keys = static_cast<uint32_t>(state.range(0));
  std::map<double, double> root, group;
  for (uint32_t id = 0; id < keys; ++id) root[id] = group[id] = id;
  root[keys] = 0;
  uint32_t id = 0;
  for (auto _ : state) {
    id = (id + 7) % keys;
    benchmark::DoNotOptimize(root.find(keys));
    benchmark::DoNotOptimize(group.find(id));
  }
}

BENCHMARK(BM_GetValueAtKeyPath)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_StdMapReference)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
