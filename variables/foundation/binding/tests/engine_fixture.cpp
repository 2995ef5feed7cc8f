// The stand-in engine for the binding's tests.
#include "binding/tests/engine_fixture.h"

#include <gtest/gtest.h>

namespace kv::hbq::dk::testing {
namespace {

// Looks the hook up in dkrt only. A missing hook records a nonfatal failure and leaves that entry
// null, so the other hooks still load.
template <typename F>
void Find(F* out, const char* name) {
  *out = reinterpret_cast<F>(osdep::FindSymbol(Dkrt(), name));
  if (!*out) ADD_FAILURE() << "the engine lacks " << name;
}

}  // namespace

osdep::ModuleHandle Dkrt() {
  // This function-local static loads the library once, on the first call, and never frees it, so
  // cells resolved against it stay valid. A failed load answers null on every call without
  // retrying.
  static osdep::ModuleHandle module = LoadLibraryAt(DKRT_FILE);
  return module;
}

osdep::ModuleHandle Dkffrt() {
  static osdep::ModuleHandle module = LoadLibraryAt(DKFFRT_FILE);
  return module;
}

const EngineApi& Engine() {
  // The lambda runs once, on the first call of Engine(), and looks up every hook then.
  static const EngineApi api = [] {
    EngineApi a{};
    Find(&a.Reset, "DkrtTest_Reset");
    Find(&a.CallCount, "DkrtTest_CallCount");
    Find(&a.FailNext, "DkrtTest_FailNext");
    Find(&a.SetErrorText, "DkrtTest_SetErrorText");
    Find(&a.LastErrorTextHandle, "DkrtTest_LastErrorTextHandle");
    Find(&a.SetMachineAlias, "DkrtTest_SetMachineAlias");
    Find(&a.NewUserEvent, "DkrtTest_NewUserEvent");
    Find(&a.TakeUserEvent, "DkrtTest_TakeUserEvent");
    Find(&a.RunCleanupProcs, "DkrtTest_RunCleanupProcs");
    Find(&a.CleanupProcCount, "DkrtTest_CleanupProcCount");
    Find(&a.LiveVariants, "DkrtTest_LiveVariants");
    Find(&a.VariantSize, "DkrtTest_VariantSize");
    Find(&a.SetClassInstance, "DkrtTest_SetClassInstance");
    return a;
  }();
  return api;
}

}  // namespace kv::hbq::dk::testing
