// The module layer's two exports through which the host asks for module information and
// hands over its class creator. A plug-in exports them (stdcall, "_KVGetModuleInfo@8" and
// "_KVSetDKClassCreator@4" on win32) by forwarding to these functions.
#pragma once

#include <cstdint>

#include "provider/comtypes.h"

namespace pz {

// Kind 1: 0; kind 2: 100; S_OK. Other kinds: E_FAIL, *out untouched. Null out: E_POINTER.
HRESULT KVGetModuleInfo(std::int32_t kind, std::int32_t* out);
// S_OK; the creator is not used.
HRESULT KVSetDKClassCreator(void* creator);

}  // namespace pz
