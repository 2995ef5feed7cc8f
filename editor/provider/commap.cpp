// The lookup routine of interface maps.
#include "provider/commap.h"

#include <cassert>

namespace pz {

namespace {

HRESULT OffsetMarker(void*, const IID&, void**, std::uintptr_t) { return E_UNEXPECTED; }

IUnknown* SubObject(void* start, std::uintptr_t offset) {
  return reinterpret_cast<IUnknown*>(static_cast<char*>(start) + offset);
}

}  // namespace

InterfaceMapFunction OffsetEntry() {
  // The value 1 of the host's framework is not a valid function pointer in portable C++; a
  // function of our own that is never called marks the same thing.
  return &OffsetMarker;
}

HRESULT QueryInterfaceFromMap(void* start, const InterfaceMapEntry* map, const IID& iid,
                              void** out) {
  assert(start != nullptr && map != nullptr && map->function == OffsetEntry());
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown) {
    IUnknown* unknown = SubObject(start, map->data);
    unknown->AddRef();
    *out = unknown;
    return S_OK;
  }
  for (const InterfaceMapEntry* entry = map; entry->function; ++entry) {
    if (entry->iid && !(*entry->iid == iid)) continue;
    if (entry->function == OffsetEntry()) {
      IUnknown* unknown = SubObject(start, entry->data);
      unknown->AddRef();
      *out = unknown;
      return S_OK;
    }
    HRESULT hr = entry->function(start, iid, out, entry->data);
    if (hr == S_OK) return hr;
    if (hr < 0 && entry->iid) return hr;
  }
  return E_NOINTERFACE;
}

HRESULT ChainToBaseMap(void* start, const IID& iid, void** out, std::uintptr_t chainData) {
  const auto* chain = reinterpret_cast<const InterfaceChainData*>(chainData);
  return QueryInterfaceFromMap(static_cast<char*>(start) + chain->offset, chain->map(), iid, out);
}

}  // namespace pz
