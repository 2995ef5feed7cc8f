// Interface maps: static tables from interface id to sub-object, walked by one lookup routine.
#pragma once

#include <cstdint>

#include "provider/comtypes.h"

namespace pz {

// (object start, requested IID, out pointer, entry data) -> HRESULT.
using InterfaceMapFunction = HRESULT (*)(void* object, const IID& iid, void** out,
                                         std::uintptr_t data);

// One row of a map. An offset entry has the function value 1 and the sub-object's offset as
// data; a function entry is called; a blind entry (no iid) is tried for every IID reaching it;
// the row whose function is none ends the map.
struct InterfaceMapEntry {
  const IID* iid;
  std::uintptr_t data;
  InterfaceMapFunction function;
};
static_assert(sizeof(void*) != 4 || sizeof(InterfaceMapEntry) == 12);

// The marker of an offset entry.
InterfaceMapFunction OffsetEntry();

// Data of a chain entry: where the base class lies in the object, and its map.
struct InterfaceChainData {
  std::uintptr_t offset;
  const InterfaceMapEntry* (*map)();
};

// Looks iid up in map for the object at start. Out null: E_POINTER; IUnknown: the first
// entry's sub-object; otherwise the first entry that answers; E_NOINTERFACE with *out null.
// The first entry must be an offset entry.
HRESULT QueryInterfaceFromMap(void* start, const InterfaceMapEntry* map, const IID& iid,
                              void** out);

// The function of a chain entry: the base map, run on the base's sub-object.
HRESULT ChainToBaseMap(void* start, const IID& iid, void** out, std::uintptr_t chainData);

// Offset of the Base sub-object in a Derived object.
template <class Base, class Derived>
std::uintptr_t OffsetOfBase() {
  // Any suitably aligned non-null address will do: only the cast's adjustment is wanted.
  constexpr std::uintptr_t kProbe = 0x10000;
  return reinterpret_cast<std::uintptr_t>(
             static_cast<Base*>(reinterpret_cast<Derived*>(kProbe))) - kProbe;
}

template <class Interface, class Class>
InterfaceMapEntry OffsetEntryFor(const IID& iid) {
  return {&iid, OffsetOfBase<Interface, Class>(), OffsetEntry()};
}

// A blind chain entry into the map of Base, a base class of Class.
template <class Base, class Class>
InterfaceMapEntry ChainEntryFor() {
  static const InterfaceChainData data{OffsetOfBase<Base, Class>(), &Base::interfaceMap};
  return {nullptr, reinterpret_cast<std::uintptr_t>(&data), &ChainToBaseMap};
}

inline constexpr InterfaceMapEntry kEndOfMap{nullptr, 0, nullptr};

}  // namespace pz
