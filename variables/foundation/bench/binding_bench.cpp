// A bound host call after its resolution against a direct call of the same host function.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"

namespace {

using namespace kv::hbq::dk;

void* Engine() {
  static void* engine = dlopen(DKRT_FILE, RTLD_NOW | RTLD_LOCAL);
  return engine;
}

HostBinding gBinding(HostLookup::kMainOrEngine);
HostFunction<host::StrLenFn> gStrLen(gBinding, "StrLen");
const char kText[] = "sixteen chars ok";

void DirectCall(benchmark::State& state) {
  // Read through a volatile pointer, as a caller that looked the address up itself would.
  host::StrLenFn* volatile direct =
      reinterpret_cast<host::StrLenFn*>(kv::hbq::osdep::FindSymbol(Engine(), "StrLen"));
  if (!direct) state.SkipWithError("the engine lacks StrLen");
  for (auto _ : state) benchmark::DoNotOptimize(direct(kText));
}

void BoundCall(benchmark::State& state) {
  if (!Engine()) state.SkipWithError("cannot load the engine");
  gBinding.SetModule(Engine());
  benchmark::DoNotOptimize(gStrLen(kText));  // resolved before the measurement
  for (auto _ : state) benchmark::DoNotOptimize(gStrLen(kText));
}

BENCHMARK(DirectCall);
BENCHMARK(BoundCall);

}  // namespace

BENCHMARK_MAIN();
