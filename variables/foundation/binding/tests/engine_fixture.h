// The stand-in engine loaded as a host would load it, once for the whole test program, with
// its test API.
#pragma once

#include "binding/tests/hostprocess.h"
#include "dkrt_testing.h"

namespace kv::hbq::dk::testing {

// The engine's test API, found by name in the loaded engine.
struct EngineApi {
  decltype(&DkrtTest_Reset) Reset;
  decltype(&DkrtTest_CallCount) CallCount;
  decltype(&DkrtTest_FailNext) FailNext;
  decltype(&DkrtTest_SetErrorText) SetErrorText;
  decltype(&DkrtTest_LastErrorTextHandle) LastErrorTextHandle;
  decltype(&DkrtTest_SetMachineAlias) SetMachineAlias;
  decltype(&DkrtTest_NewUserEvent) NewUserEvent;
  decltype(&DkrtTest_TakeUserEvent) TakeUserEvent;
  decltype(&DkrtTest_RunCleanupProcs) RunCleanupProcs;
  decltype(&DkrtTest_CleanupProcCount) CleanupProcCount;
  decltype(&DkrtTest_LiveVariants) LiveVariants;
  decltype(&DkrtTest_VariantSize) VariantSize;
  decltype(&DkrtTest_SetClassInstance) SetClassInstance;
};

// dkrt and dkffrt, loaded on first use and kept loaded: resolved cells keep their addresses.
osdep::ModuleHandle Dkrt();
osdep::ModuleHandle Dkffrt();
const EngineApi& Engine();

}  // namespace kv::hbq::dk::testing
