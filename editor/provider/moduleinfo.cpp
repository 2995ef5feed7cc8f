// KVGetModuleInfo and KVSetDKClassCreator.
#include "provider/moduleinfo.h"

namespace pz {

HRESULT KVGetModuleInfo(std::int32_t kind, std::int32_t* out) {
  // The kind is checked before out, so an unknown kind with a null out gives E_FAIL, not
  // E_POINTER.
  if (kind != 1 && kind != 2) return E_FAIL;
  if (!out) return E_POINTER;
  *out = kind == 1 ? 0 : 100;
  return S_OK;
}

HRESULT KVSetDKClassCreator(void*) { return S_OK; }

}  // namespace pz
