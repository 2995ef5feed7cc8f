// Interface maps: static tables from interface id to sub-object, walked by one lookup routine.
#pragma once

#include <cstdint>
#include <vector>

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

// The marker of an offset entry: a function that is never called. (The host's framework
// writes the value 1, which is no valid function pointer in portable C++.)
HRESULT OffsetEntryMarker(void* object, const IID& iid, void** out, std::uintptr_t data);
inline InterfaceMapFunction OffsetEntry() { return &OffsetEntryMarker; }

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

// A map read once into the rows its walk would reach, in walk order: offset entries, and
// those of the maps its chain entries lead to. A lookup then compares IIDs without calls and
// answers exactly as the walk does. A map with other function entries is walked each time.
class FlatInterfaceMap {
 public:
  explicit FlatInterfaceMap(const InterfaceMapEntry* map);
  FlatInterfaceMap(const FlatInterfaceMap&) = delete;
  FlatInterfaceMap& operator=(const FlatInterfaceMap&) = delete;

  HRESULT query(void* start, const IID& iid, void** out) const;

 private:
  bool flatten(const InterfaceMapEntry* map, std::uintptr_t base);

  static std::uint64_t FilterBit(std::uint32_t key) { return std::uint64_t{1} << (key & 63); }

  const InterfaceMapEntry* map_;
  bool flat_ = false;
  // One bit for each first field's low bits: most IIDs the map lacks are turned away at once.
  std::uint64_t filter_ = 0;
  // First fields of the rows' IIDs, apart, so that the scan reads one small array.
  std::vector<std::uint32_t> keys_;
  std::vector<const IID*> iids_;
  std::vector<std::uintptr_t> offsets_;
};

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
