// The plug-in's exports: the provider factory and the module layer's two functions.
#include "provider/moduleinfo.h"
#include "testprovider/testprovider.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT pz::HRESULT DK_STDCALL pzGetProvider(std::int32_t newInstance, void** out) {
  return pz::CpzProvider::getProvider<testprovider::TestProvider>(newInstance, out);
}

PLUGIN_EXPORT pz::HRESULT DK_STDCALL KVGetModuleInfo(std::int32_t kind, std::int32_t* out) {
  return pz::KVGetModuleInfo(kind, out);
}

PLUGIN_EXPORT pz::HRESULT DK_STDCALL KVSetDKClassCreator(void* creator) {
  return pz::KVSetDKClassCreator(creator);
}
