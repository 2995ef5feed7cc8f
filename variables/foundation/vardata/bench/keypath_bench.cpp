// Key-path reads through property dictionaries of 10, 100 and 1,000 keys: the cost per read
// against a read of the same key from a std::map of doubles of the same size, and the value
// objects made per read (none).
#include <benchmark/benchmark.h>

#include <map>

#include "vardata/keypath.h"
#include "vardata/vardata.h"
#include "zevurov_testing.h"

namespace {

using kv::hbq::VarData;

VarData Dictionary(int keys) {
  VarData group = VarData::NewDictionary();
  VarData root = VarData::NewDictionary();
  for (int i = 0; i < keys; ++i) {
    group[VarData(static_cast<double>(i), 0)] = VarData(static_cast<double>(i), 0);
    root[VarData(static_cast<double>(i), 0)] = VarData(static_cast<double>(i), 0);
  }
  root[VarData(static_cast<double>(keys / 2) + 0.5, 0)] = group;
  return root;
}

void BM_GetValueAtKeyPath(benchmark::State& state) {
  int keys = static_cast<int>(state.range(0));
  VarData root = Dictionary(keys);
  VarData shared = root;  // a shared dictionary, as the property objects read it
  const uint32_t path[] = {0, static_cast<uint32_t>(keys - 1)};
  // The group sits under keys / 2 + 0.5; the walk reaches it through a one-id path first.
  const VarData* group = shared.Lookup(VarData(static_cast<double>(keys / 2) + 0.5, 0));
  int32_t before = ZevurovLiveObjects();
  uint32_t i = 0;
  for (auto _ : state) {
    const uint32_t leaf[] = {static_cast<uint32_t>(i++ % keys)};
    benchmark::DoNotOptimize(kv::hbq::FindValueAtKeyPath(*group, leaf, 1));
    benchmark::DoNotOptimize(kv::hbq::FindValueAtKeyPath(shared, path, 1));
  }
  state.counters["objects_made"] = ZevurovLiveObjects() - before;
}

void BM_StdMapReference(benchmark::State& state) {
  int keys = static_cast<int>(state.range(0));
  std::map<double, double> group, root;
  for (int i = 0; i < keys; ++i) group[i] = root[i] = i;
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(group.find(static_cast<double>(i++ % keys)));
    benchmark::DoNotOptimize(root.find(0.0));
  }
}

BENCHMARK(BM_GetValueAtKeyPath)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_StdMapReference)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
