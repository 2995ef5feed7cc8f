// TR_GetProp of a numeric property on an open reference, against reading the same value
// straight from the stand-in configuration library's store.
#include <benchmark/benchmark.h>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "exports/trexports.h"
#include "properties/vocabulary.h"
#include "references/tests/standin_fixture.h"

namespace kv::dkhbq::refnum {
namespace {

const char16_t kURL[] = u"\\\\.\\Plant\\Pressure";

// A double variable with scaling on and RawMin 5, stored in the stand-in.
void StoreVariable() {
  testing::TheStandin();
  KVTAGDK_API(KvtagdkTest_Reset)();
  VarData d = VarData::NewDictionary();
  d[Key(kVersionKey)] = Number(2);
  d[Key(kPrototypeKey)] = Number(0);
  SetValueAtKeyPath(d, MakeKeyPath(kScalingKey, kRawMinKey), Number(5));
  KVTAGDK_API(KvtagdkTest_PutItem)(nullptr, kURL, u"Tag", &d);
}

void BM_TRGetProp(benchmark::State& state) {
  StoreVariable();
  kv::hbq::dk::tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
  LStrHandle text = reinterpret_cast<LStrHandle>(kv::hbq::dk::tagbind::DSNewHClr(4));
  kv::hbq::dk::StringToLStr(kv::hbq::String("\\\\.\\Plant\\Pressure"), &text);
  int32_t refnum = 0;
  int32_t context = 0;
  if (TR_Open(&text, &refnum, &context) != 0) state.SkipWithError("open failed");
  double value = 0;
  for (auto _ : state) {
    TR_GetProp(refnum, 11, &value);
    benchmark::DoNotOptimize(value);
  }
  TR_Close(refnum);
  kv::hbq::dk::tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(text));
}
BENCHMARK(BM_TRGetProp);

void BM_StoreRead(benchmark::State& state) {
  StoreVariable();
  auto* getItem = KVTAGDK_API(KvtagdkTest_GetItem);
  KeyPath path = MakeKeyPath(kScalingKey, kRawMinKey);
  for (auto _ : state) {
    VarData d;
    getItem(nullptr, kURL, &d);
    double value = GetValueAtKeyPath(d, path).ToDouble();
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_StoreRead);

}  // namespace
}  // namespace kv::dkhbq::refnum

BENCHMARK_MAIN();
