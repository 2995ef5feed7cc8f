// The moniker-enumerator factory and the FORMATETC enumerator.
#include "provider/enumerators.h"

#include <algorithm>
#include <new>

namespace pz {

// Copies every moniker into a heap vector that the new enumerator owns (init with owns true), so
// the caller's monikers may be freed afterwards; if the vector cannot be reserved or the
// enumerator cannot be made, the copies are cleared and freed here instead.
HRESULT CreateMonikerEnumerator(const std::vector<const CKVIM*>& monikers, IEnumKVIM** out) {
  *out = nullptr;
  auto* copies = new (std::nothrow) std::vector<CKVIM>();
  if (!copies) return E_OUTOFMEMORY;
  try {
    copies->reserve(monikers.size());
  } catch (const std::bad_alloc&) {
    delete copies;
    return E_OUTOFMEMORY;
  }
  for (const CKVIM* moniker : monikers) {
    CKVIM& copy = copies->emplace_back();
    // MonikerCopy needs an initialised destination, so each fresh slot is initialised first.
    MonikerInit(&copy);
    MonikerCopy(&copy, *moniker);
  }
  CKVComObject<CpzpEnumKVIMOnSTL>* enumerator = nullptr;
  HRESULT hr = CKVComObject<CpzpEnumKVIMOnSTL>::CreateInstance(&enumerator);
  if (hr != S_OK) {
    for (CKVIM& copy : *copies) MonikerClear(&copy);
    delete copies;
    return hr;
  }
  enumerator->init(nullptr, copies, true);
  return enumerator->QueryInterface(IID_IEnumKVIM, reinterpret_cast<void**>(out));
}

FORMATETC MakeFormat(std::uint16_t format) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

const InterfaceMapEntry* CpzIEnumFORMATETC::interfaceMap() {
  static const InterfaceMapEntry map[] = {
      OffsetEntryFor<IEnumFORMATETC, CpzIEnumFORMATETC>(IID_IEnumFORMATETC), kEndOfMap};
  return map;
}

bool CpzIEnumFORMATETC::add(const FORMATETC& format) {
  // Holds at most kCapacity (20) formats; a twenty-first add leaves the list unchanged.
  if (count_ == kCapacity) return false;
  entries_[count_++] = format;
  return true;
}

HRESULT CpzIEnumFORMATETC::Next(std::uint32_t count, FORMATETC* out, std::uint32_t* fetched) {
  std::uint32_t copied = 0;
  while (copied < count && cursor_ < count_) out[copied++] = entries_[cursor_++];
  if (fetched) *fetched = copied;
  // With three asked and two left, two are copied, *fetched is 2 and the answer is S_FALSE.
  return copied == count ? S_OK : S_FALSE;
}

HRESULT CpzIEnumFORMATETC::Skip(std::uint32_t count) {
  // Skipping past the end moves nothing: with five entries and the cursor at 3, Skip(4) answers
  // S_FALSE and leaves the cursor at 3.
  if (count > count_ - cursor_) return S_FALSE;
  cursor_ += count;
  return S_OK;
}

HRESULT CpzIEnumFORMATETC::Reset() {
  cursor_ = 0;
  return S_OK;
}

HRESULT CpzIEnumFORMATETC::Clone(IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CKVComObject<CpzIEnumFORMATETC>* clone = nullptr;
  HRESULT hr = CKVComObject<CpzIEnumFORMATETC>::CreateInstance(&clone);
  if (hr != S_OK) return hr;
  // The clone gets its own copy of the fixed array and the same position, so the two advance
  // independently.
  std::copy(entries_, entries_ + count_, clone->entries_);
  clone->count_ = count_;
  clone->cursor_ = cursor_;
  return clone->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
}

}  // namespace pz
