// Gridedit's exports: the provider factory, the module layer's two functions and the host
// module setter.
#include "gridedit/gridedit.h"
#include "gridedithost.h"
#include "provider/moduleinfo.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT pz::HRESULT DK_STDCALL pzGetProvider(std::int32_t newInstance, void** out) {
  return dk::gridedit::pzGetProvider(newInstance, out);
}

PLUGIN_EXPORT pz::HRESULT DK_STDCALL KVGetModuleInfo(std::int32_t kind, std::int32_t* out) {
  return pz::KVGetModuleInfo(kind, out);
}

PLUGIN_EXPORT pz::HRESULT DK_STDCALL KVSetDKClassCreator(void* creator) {
  return pz::KVSetDKClassCreator(creator);
}

PLUGIN_EXPORT void SetDKRTModule(void* module) {
  kv::hbq::dk::gridedit::gBinding.SetModule(static_cast<kv::hbq::dk::ModuleHandle>(module));
}
