// Operations on the item moniker CKVIM: init, clear, copy, its further classes and its text.
#pragma once

#include <span>

#include "coretypes/stringbase.h"
#include "provider/records.h"

namespace pz {

// Size field set, everything else zero.
void MonikerInit(CKVIM* moniker);
// Frees the name and the class array, then init.
void MonikerClear(CKVIM* moniker);
// Frees the destination's name and class array and copies the source into it (a null or empty
// name stays null, no further classes give a null array); the destination's size field stays.
// E_OUTOFMEMORY, with the destination holding what could be copied, when memory is short.
HRESULT MonikerCopy(CKVIM* destination, const CKVIM& source);
// The further classes a host moniker really has: none for a count below 1 or a null array.
std::span<const GUID> FurtherClasses(const CKVIM& moniker);
// "KVIM::" size "~~" name "~~" provider "~~" number "~~" class, then "~~" and each further
// class; a null GUID, a zero number and a null name are left out between the separators.
kv::hbq::WString MonikerText(const CKVIM& moniker);

// A moniker that clears itself when it goes.
class ScopedMoniker {
 public:
  ScopedMoniker() { MonikerInit(&moniker_); }
  ~ScopedMoniker() { MonikerClear(&moniker_); }
  ScopedMoniker(const ScopedMoniker&) = delete;
  ScopedMoniker& operator=(const ScopedMoniker&) = delete;
  CKVIM* get() { return &moniker_; }
  const CKVIM& operator*() const { return moniker_; }

 private:
  CKVIM moniker_;
};

}  // namespace pz
