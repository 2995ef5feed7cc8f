// The enumerators item UIs hand out: monikers (IEnumKVIM), item-UI attributes
// (IpzEnumItemUIAttributes) and clipboard formats (IEnumFORMATETC).
#pragma once

#include <cstdint>
#include <vector>

#include "provider/comobject.h"
#include "provider/interfaces.h"
#include "provider/moniker.h"

namespace pz {

// An enumerator over a vector it owns, or shares with the enumerator it was cloned from (its
// owner, held counted). Element copies go through Traits::copyOut.
template <class Derived, class Interface, class Element, class Traits, const IID* Iid>
class CpzpEnumOnSTL : public Interface, public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap() {
    static const InterfaceMapEntry map[] = {OffsetEntryFor<Interface, Derived>(*Iid), kEndOfMap};
    return map;
  }

  ~CpzpEnumOnSTL() override {
    if (ownsVector_) {
      for (Element& element : *vector_) Traits::destroy(element);
      delete vector_;
    }
    if (owner_) owner_->Release();
  }

  // Takes the vector over (owns) or shares it with owner, which is held counted.
  void init(IUnknown* owner, std::vector<Element>* vector, bool owns) {
    owner_ = owner;
    if (owner_) owner_->AddRef();
    vector_ = vector;
    ownsVector_ = owns;
    cursor_ = 0;
  }

  template <class Out>
  HRESULT nextInto(std::uint32_t count, Out* out, std::uint32_t* fetched) {
    std::uint32_t copied = 0;
    while (copied < count && cursor_ < vector_->size()) {
      Traits::copyOut(&out[copied], (*vector_)[cursor_]);
      ++copied;
      ++cursor_;
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }

  HRESULT DK_STDCALL Skip(std::uint32_t count) override {
    std::size_t left = vector_->size() - cursor_;
    std::size_t skipped = count < left ? count : left;
    cursor_ += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }

  HRESULT DK_STDCALL Reset() override {
    cursor_ = 0;
    return S_OK;
  }

  HRESULT cloneInto(Interface** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CkvComPtr<IUnknown> source;
    this->QueryInterface(IID_IUnknown, source.ReceiveVoid());
    CKVComObject<Derived>* clone = nullptr;
    HRESULT hr = CKVComObject<Derived>::CreateInstance(&clone);
    if (hr != S_OK) return hr;
    clone->init(source.get(), vector_, false);
    return clone->QueryInterface(*Iid, reinterpret_cast<void**>(out));
  }

 private:
  IUnknown* owner_ = nullptr;
  std::vector<Element>* vector_ = nullptr;
  bool ownsVector_ = false;
  std::size_t cursor_ = 0;
};

struct MonikerTraits {
  static void copyOut(CKVIM* out, const CKVIM& element) { MonikerCopy(out, element); }
  static void destroy(CKVIM& element) { MonikerClear(&element); }
};

struct AttributeTraits {
  static void copyOut(IpzItemUIAttribute** out, const CkvComPtr<IpzItemUIAttribute>& element) {
    *out = element.get();
    if (*out) (*out)->AddRef();
  }
  static void destroy(CkvComPtr<IpzItemUIAttribute>&) {}
};

class CpzpEnumKVIMOnSTL
    : public CpzpEnumOnSTL<CpzpEnumKVIMOnSTL, IEnumKVIM, CKVIM, MonikerTraits, &IID_IEnumKVIM> {
 public:
  // The destination monikers must be initialised; they are overwritten by the copy.
  HRESULT DK_STDCALL Next(std::uint32_t count, CKVIM* out, std::uint32_t* fetched) override {
    return nextInto(count, out, fetched);
  }
  HRESULT DK_STDCALL Clone(IEnumKVIM** out) override { return cloneInto(out); }
};

class CpzpEnumItemUIAttributeOnSTL
    : public CpzpEnumOnSTL<CpzpEnumItemUIAttributeOnSTL, IpzEnumItemUIAttributes, CkvComPtr<IpzItemUIAttribute>,
                           AttributeTraits, &IID_IpzEnumItemUIAttributes> {
 public:
  HRESULT DK_STDCALL Next(std::uint32_t count, IpzItemUIAttribute** out,
                          std::uint32_t* fetched) override {
    return nextInto(count, out, fetched);
  }
  HRESULT DK_STDCALL Clone(IpzEnumItemUIAttributes** out) override { return cloneInto(out); }
};

// A new moniker enumerator that owns a copy of monikers, handed out as IEnumKVIM.
HRESULT CreateMonikerEnumerator(const std::vector<const CKVIM*>& monikers, IEnumKVIM** out);

// The FORMATETC record of a clipboard format: no target device, content, all of it, in global
// memory.
FORMATETC MakeFormat(std::uint16_t format);

class CpzIEnumFORMATETC : public IEnumFORMATETC, public virtual CKVComObjectRoot {
 public:
  static constexpr std::uint32_t kCapacity = 20;
  static const InterfaceMapEntry* interfaceMap();

  // False when the enumerator is full.
  bool add(const FORMATETC& format);

  HRESULT DK_STDCALL Next(std::uint32_t count, FORMATETC* out, std::uint32_t* fetched) override;
  HRESULT DK_STDCALL Skip(std::uint32_t count) override;
  HRESULT DK_STDCALL Reset() override;
  HRESULT DK_STDCALL Clone(IEnumFORMATETC** out) override;

 private:
  FORMATETC entries_[kCapacity] = {};
  std::uint32_t count_ = 0;
  std::uint32_t cursor_ = 0;
};

}  // namespace pz
