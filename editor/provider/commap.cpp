// The lookup routine of interface maps.
#include "provider/commap.h"

#include <cassert>

namespace pz {

namespace {

// Adds a byte offset to the object's start, giving the interface sub-object that OffsetOfBase
// measured for that entry.
IUnknown* SubObject(void* start, std::uintptr_t offset) {
  return reinterpret_cast<IUnknown*>(static_cast<char*>(start) + offset);
}

}  // namespace

// Only its address is used, to mark offset entries. If it were ever called, it would answer
// E_UNEXPECTED.
HRESULT OffsetEntryMarker(void*, const IID&, void**, std::uintptr_t) { return E_UNEXPECTED; }

HRESULT QueryInterfaceFromMap(void* start, const InterfaceMapEntry* map, const IID& iid,
                              void** out) {
  assert(start != nullptr && map != nullptr && map->function == OffsetEntry());
  if (!out) return E_POINTER;
  *out = nullptr;
  // Every IUnknown request on the same object returns the first entry's sub-object, so callers
  // comparing IUnknown pointers see one identity.
  if (iid == IID_IUnknown) {
    IUnknown* unknown = SubObject(start, map->data);
    unknown->AddRef();
    *out = unknown;
    return S_OK;
  }
  for (const InterfaceMapEntry* entry = map; entry->function; ++entry) {
    // The first field tells most IIDs apart before the whole 16 bytes are compared.
    if (entry->iid && (entry->iid->Data1 != iid.Data1 || !(*entry->iid == iid))) continue;
    if (entry->function == OffsetEntry()) {
      IUnknown* unknown = SubObject(start, entry->data);
      unknown->AddRef();
      *out = unknown;
      return S_OK;
    }
    // A function entry answers for itself. A keyed entry that fails ends the walk with its error.
    // A blind entry that fails, such as a chain whose base map lacks the IID, lets the walk go on
    // to the next row.
    HRESULT hr = entry->function(start, iid, out, entry->data);
    if (hr == S_OK) return hr;
    if (hr < 0 && entry->iid) return hr;
  }
  return E_NOINTERFACE;
}

HRESULT ChainToBaseMap(void* start, const IID& iid, void** out, std::uintptr_t chainData) {
  const auto* chain = reinterpret_cast<const InterfaceChainData*>(chainData);
  // Moves start to the base's sub-object, so the base map's offsets, which were measured from the
  // base, point into the right place.
  return QueryInterfaceFromMap(static_cast<char*>(start) + chain->offset, chain->map(), iid, out);
}

FlatInterfaceMap::FlatInterfaceMap(const InterfaceMapEntry* map) : map_(map) {
  filter_ = FilterBit(IID_IUnknown.Data1);
  // If any row cannot be flattened, flat_ stays false and every query falls back to the walk.
  flat_ = flatten(map, 0);
}

// The base offset accumulates through nested chains. For example, a base at offset 8 whose own
// entry lies at 4 is stored as 12.
bool FlatInterfaceMap::flatten(const InterfaceMapEntry* map, std::uintptr_t base) {
  for (const InterfaceMapEntry* entry = map; entry->function; ++entry) {
    if (entry->function == OffsetEntry() && entry->iid) {
      keys_.push_back(entry->iid->Data1);
      filter_ |= FilterBit(entry->iid->Data1);
      iids_.push_back(entry->iid);
      offsets_.push_back(base + entry->data);
    } else if (entry->function == &ChainToBaseMap && !entry->iid) {
      const auto* chain = reinterpret_cast<const InterfaceChainData*>(entry->data);
      if (!flatten(chain->map(), base + chain->offset)) return false;
    } else {
      return false;
    }
  }
  return true;
}

HRESULT FlatInterfaceMap::query(void* start, const IID& iid, void** out) const {
  if (!flat_) return QueryInterfaceFromMap(start, map_, iid, out);
  if (!out) return E_POINTER;
  *out = nullptr;
  // The filter holds IUnknown's bit too, so that a missing IID costs one test.
  if (!(filter_ & FilterBit(iid.Data1))) return E_NOINTERFACE;
  // Row 0 holds the map's first entry, which is the sub-object the walk returns for IUnknown.
  std::size_t row = 0;
  if (!(iid == IID_IUnknown)) {
    const std::size_t count = keys_.size();
    for (; row < count; ++row) {
      // The scan goes in walk order, so the first matching row wins, just as it would in the walk.
      if (keys_[row] == iid.Data1 && *iids_[row] == iid) break;
    }
    if (row == count) return E_NOINTERFACE;
  }
  IUnknown* unknown = SubObject(start, offsets_[row]);
  unknown->AddRef();
  *out = unknown;
  return S_OK;
}

}  // namespace pz
