// The item-class registry of a provider class: item infos by item class, and the creation of
// primary and secondary item UIs through them.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "coretypes/stringbase.h"
#include "provider/comobject.h"
#include "provider/itemui.h"
#include "provider/moniker.h"

namespace pz {

// First field as unsigned 32-bit, then the 16-bit fields, then the last bytes one by one.
struct GuidLess {
  // Gives the multimap a strict weak ordering. memcmp compares Data4 as unsigned bytes, so a byte
  // 0x80 sorts after 0x7F, and two GUIDs equal in all 16 bytes are one key.
  bool operator()(const GUID& a, const GUID& b) const {
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
           (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
            std::memcmp(a.Data4, b.Data4, 8) < 0);
  }
};

// These are the name-rule flags for matches. With kNameMustEqual a moniker's name has to equal
// nameRule, or be absent when nameRule is empty. With kNameMustDiffer a name equal to nameRule is
// refused. With neither flag the name is not checked.
inline constexpr std::uint32_t kNameMustEqual = 0x1;
inline constexpr std::uint32_t kNameMustDiffer = 0x2;

template <class P>
class CpzpBindableItemInfo {
 public:
  using Filter = bool (P::*)(const CKVIM* moniker, IUnknown* primary);

  virtual ~CpzpBindableItemInfo() = default;
  // Defaults to false, so createPrimary finds nothing for a moniker of null item class unless an
  // info overrides this.
  virtual bool acceptsAnyClass(const CKVIM* moniker) { return false; }
  virtual HRESULT create(const CKVIM* moniker, IUnknown* primary, IUnknown* outer,
                         IUnknown** out, P* provider) = 0;
  // Secondary infos only: the moniker matches and the primary item UI answers the required
  // interface.
  virtual bool canBind(const CKVIM* moniker, IUnknown* primary, P* provider) {
    if (isPrimary || !matches(moniker, primary, provider)) return false;
    if (IsNullGuid(requiredInterface)) return true;
    CkvComPtr<IUnknown> answer;
    // Both a success code and a non-null pointer are required; answer releases the obtained
    // reference when it leaves scope.
    return primary && primary->QueryInterface(requiredInterface, answer.ReceiveVoid()) >= 0 &&
           answer;
  }
  // The checks run filter first, then name, then provider. Example: nameRule u"v" with
  // kNameMustEqual refuses a moniker named u"w" and an unnamed one. It accepts u"v" when
  // providerGuid is null or equals moniker->provider.
  virtual bool matches(const CKVIM* moniker, IUnknown* primary, P* provider) {
    if (filter && !(provider->*filter)(moniker, primary)) return false;
    bool named = moniker->name && moniker->name[0] != u'\0';
    if (!nameRule.empty()) {
      if (!named) {
        if (nameRuleFlags & kNameMustEqual) return false;
      } else {
        bool equal = nameRule.compare(kv::hbq::WString(moniker->name)) == 0;
        if (!equal && (nameRuleFlags & kNameMustEqual)) return false;
        if (equal && (nameRuleFlags & kNameMustDiffer)) return false;
      }
    } else if (named && (nameRuleFlags & kNameMustEqual)) {
      return false;
    }
    return IsNullGuid(providerGuid) || moniker->provider == providerGuid;
  }

  Filter filter = nullptr;
  bool isPrimary = false;
  GUID requiredInterface = GUID_NULL;
  kv::hbq::WString nameRule;
  std::uint32_t nameRuleFlags = 0;
  GUID providerGuid = GUID_NULL;
};

template <class I, class P>
class CpzpBindableItemInfoT : public CpzpBindableItemInfo<P> {
 public:
  HRESULT create(const CKVIM* moniker, IUnknown* primary, IUnknown* outer, IUnknown** out,
                 P* provider) override {
    *out = nullptr;
    // S_FALSE, not a failure, tells the registry to try its next info. *out was cleared first, so
    // every failing return leaves it null.
    if (!this->matches(moniker, primary, provider)) return S_FALSE;
    CKVComPolyObject<I>* object = nullptr;
    HRESULT hr = CKVComPolyObject<I>::CreateInstance(outer, &object);
    if (hr != S_OK) return hr;
    *out = object;
    // This AddRef is the reference that *out hands over; the Release below gives it back when
    // initialize fails.
    object->AddRef();
    I* itemUI = &object->contained;
    // The moniker is copied before initialize, so the item UI already carries it while it
    // initialises.
    MonikerCopy(itemUI->moniker(), *moniker);
    if (!initialize(moniker, primary, itemUI, provider)) {
      (*out)->Release();
      *out = nullptr;
      return E_FAIL;
    }
    itemUI->onCreated(*out);
    return S_OK;
  }

  virtual bool initialize(const CKVIM* moniker, IUnknown* primary, I* itemUI, P* provider) {
    return itemUI->initialize(&moniker->provider, provider) >= 0;
  }
};

template <class I, class P>
class CpzpItemUIInfoT : public CpzpBindableItemInfoT<I, P> {
 public:
  // Links the item UI to its primary item UI (not counted) and initialises it.
  bool initialize(const CKVIM* moniker, IUnknown* primary, I* itemUI, P* provider) override {
    // The reference that QueryInterface adds is released at once, so the item UI holds its primary
    // without a count and relies on the primary outliving it. No primary, or one that doesn't
    // answer, leaves nullptr.
    IpzItemUI5* primaryItem = nullptr;
    if (primary &&
        primary->QueryInterface(IID_IpzItemUI, reinterpret_cast<void**>(&primaryItem)) >= 0 &&
        primaryItem) {
      primaryItem->Release();
    }
    itemUI->setPrimaryItem(primaryItem);
    return itemUI->initialize(&moniker->provider, provider) >= 0;
  }
};

// Item infos by item class; entries of one class keep their registration order. Filled once,
// before the first lookup, and only read afterwards.
template <class P>
class ItemClassRegistry {
 public:
  using Info = CpzpBindableItemInfo<P>;

  // multimap::emplace places an entry after existing equal keys, which keeps registration order
  // within a class.
  void add(const GUID& itemClass, std::unique_ptr<Info> info) {
    entries_.emplace(itemClass, std::move(info));
  }

  // Every registered class in map order, duplicates kept.
  void classes(std::vector<GUID>& out) const {
    for (const auto& [itemClass, info] : entries_) out.push_back(itemClass);
  }

  // The first S_OK wins; otherwise this returns the code of the last create tried, or S_FALSE when
  // none was tried. A null item class scans the entries that accept any class; otherwise only
  // primary infos under the class and its further classes are tried.
  HRESULT createPrimary(const CKVIM* moniker, IUnknown* outer, IUnknown** out, P* provider) {
    HRESULT hr = S_FALSE;
    if (IsNullGuid(moniker->itemClass)) {
      for (auto& [itemClass, info] : entries_) {
        if (!info->acceptsAnyClass(moniker)) continue;
        hr = info->create(moniker, nullptr, outer, out, provider);
        if (hr == S_OK) return hr;
      }
      return hr;
    }
    for (const GUID& key : keys(moniker, false)) {
      auto [first, last] = entries_.equal_range(key);
      for (auto it = first; it != last; ++it) {
        if (!it->second->isPrimary) continue;
        hr = it->second->create(moniker, nullptr, outer, out, provider);
        if (hr == S_OK) return hr;
      }
    }
    return hr;
  }

  HRESULT createSecondary(const CKVIM* moniker, IUnknown* primary, std::uint32_t index,
                          IUnknown* outer, IUnknown** out, P* provider) {
    HRESULT hr = S_FALSE;
    // index counts bindable infos skipped across all keys. Example: index 1 with two bindable
    // infos skips the first and creates through the second. An info that binds but fails create
    // does not advance the counter, so the next one is tried.
    std::uint32_t counter = 0;
    auto tryInfo = [&](Info& info) {
      if (!info.canBind(moniker, primary, provider)) return false;
      if (counter < index) {
        ++counter;
        return false;
      }
      hr = info.create(moniker, primary, outer, out, provider);
      return hr == S_OK;
    };
    // With a null item class every entry is tried in map order, whatever its class.
    if (IsNullGuid(moniker->itemClass)) {
      for (auto& entry : entries_) {
        if (tryInfo(*entry.second)) return hr;
      }
      return hr;
    }
    // GUID_NULL comes first among the keys, so infos registered for any class are tried before
    // class-specific ones.
    for (const GUID& key : keys(moniker, true)) {
      auto [first, last] = entries_.equal_range(key);
      for (auto it = first; it != last; ++it) {
        if (tryInfo(*it->second)) return hr;
      }
    }
    return hr;
  }

 private:
  // The keys a moniker is looked up under: (GUID_NULL,) its class, its further classes.
  static std::vector<GUID> keys(const CKVIM* moniker, bool withAnyClass) {
    std::vector<GUID> result;
    if (withAnyClass) result.push_back(GUID_NULL);
    result.push_back(moniker->itemClass);
    for (const GUID& further : FurtherClasses(*moniker)) result.push_back(further);
    return result;
  }

  std::multimap<GUID, std::unique_ptr<Info>, GuidLess> entries_;
};

}  // namespace pz
