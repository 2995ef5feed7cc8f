// CpzProvider: default answers of the provider interfaces, the registry and the caches.
#include "provider/provider.h"

#include <cstring>
#include <utility>

#include "provider/desktop.h"
#include "provider/guidtext.h"
#include "provider/moniker.h"
#include "provider/resources.h"
#include "provider/taskmemory.h"

namespace pz {

namespace {

// The default instance; changed only under ProviderLock.
CpzProvider* gDefaultProvider = nullptr;
std::atomic<std::uint32_t> gModuleValue{0};

}  // namespace

const InterfaceMapEntry* CpzProvider::interfaceMap() {
  static const InterfaceMapEntry map[] = {
      OffsetEntryFor<IpzProvider3, CpzProvider>(IID_IpzProvider),
      OffsetEntryFor<IpzProvider3, CpzProvider>(IID_IpzProvider2),
      OffsetEntryFor<IpzProvider3, CpzProvider>(IID_IpzProvider3),
      OffsetEntryFor<IpzQuestionableProvider, CpzProvider>(IID_IpzQuestionableProvider),
      OffsetEntryFor<IpzpcExpert2, CpzProvider>(IID_IpzpcExpert),
      OffsetEntryFor<IpzpcExpert2, CpzProvider>(IID_IpzpcExpert2),
      OffsetEntryFor<IpzObjectDeleter, CpzProvider>(IID_IpzObjectDeleter),
      OffsetEntryFor<IpzReportable, CpzProvider>(IID_IpzReportable),
      OffsetEntryFor<IpzTechSupport, CpzProvider>(IID_IpzTechSupport),
      ChainEntryFor<CpzBatchPopupMenu, CpzProvider>(),
      ChainEntryFor<CpzBatchMenu, CpzProvider>(),
      ChainEntryFor<CpzBatchToolbar, CpzProvider>(),
      ChainEntryFor<CpzBatchCommand, CpzProvider>(),
      kEndOfMap,
  };
  return map;
}

// Each new instance takes the default slot at once and keeps the slot's previous value in
// previousDefault_, so that registerInstance can hand the slot back if this instance becomes a
// further one. The change is made under ProviderLock, so getProvider sees either the old value or
// the new one.
CpzProvider::CpzProvider() {
  Toolyard::CkvLockHolder hold(ProviderLock());
  previousDefault_ = gDefaultProvider;
  gDefaultProvider = this;
}

CpzProvider::~CpzProvider() {
  // A provider that is destroyed without a final release (its construction failed further
  // down) must not stay in the slot either.
  finalRelease();
}

// The slot is cleared only while it still names this instance. The slot is not set back to
// previousDefault_: once the default instance is gone, findProvider answers null until another
// provider is constructed.
void CpzProvider::finalRelease() {
  Toolyard::CkvLockHolder hold(ProviderLock());
  if (gDefaultProvider == this) gDefaultProvider = nullptr;
}

// Answers the raw pointer without adding a count. The instance may already be at a zero count,
// which is why getProvider and holdDefaultProvider go through tryAddRef before using it.
CpzProvider* CpzProvider::findProvider() { return gDefaultProvider; }

// Example: A is the default, and building B puts B in the slot with previousDefault_ = A.
// Registering B puts A back and clears B's link. If the slot no longer names B, it is left as it
// is.
void CpzProvider::registerInstance(CpzProvider* provider) {
  Toolyard::CkvLockHolder hold(ProviderLock());
  provider->isDefaultInstance_ = false;
  if (gDefaultProvider == provider) gDefaultProvider = provider->previousDefault_;
  provider->previousDefault_ = nullptr;
}

// Holding ProviderLock keeps finalRelease from emptying the slot between reading the pointer and
// calling tryAddRef on it.
CpzProvider* CpzProvider::holdDefaultProvider() {
  Toolyard::CkvLockHolder hold(ProviderLock());
  CpzProvider* provider = gDefaultProvider;
  return provider && provider->tryAddRef() ? provider : nullptr;
}

// Both null checks return before any state changes. The IpzHost reference from QueryInterface is
// kept in host_; if host lacks IpzHost, host_ becomes null. The site's reference is dropped at
// once.
HRESULT CpzProvider::Initialize(IUnknown* site, Word, IUnknown* host, Word) {
  if (!site || !host) return E_POINTER;
  IpzHost* newHost = nullptr;
  host->QueryInterface(IID_IpzHost, reinterpret_cast<void**>(&newHost));
  // The site outlives the provider: it is kept without a count.
  IpzSite* newSite = nullptr;
  if (site->QueryInterface(IID_IpzSite, reinterpret_cast<void**>(&newSite)) >= 0 && newSite) {
    newSite->Release();
  }
  // Declared before hold, so it is destroyed after hold: the old host is released once hostLock_
  // is already unlocked.
  CkvComPtr<IpzHost> previousHost;
  std::lock_guard<std::mutex> hold(hostLock_);
  // Adopt takes over the reference host_ held without adding another, so the exchange moves
  // ownership without changing any count.
  previousHost = CkvComPtr<IpzHost>::Adopt(std::exchange(host_, newHost));
  site_ = newSite;
  return S_OK;
}

// As in Initialize, both holders are declared before the lock so their releases happen after
// unlocking. A second call only adopts nulls, and clearing hostCallback_ lets SetHostCallback
// accept a new callback.
HRESULT CpzProvider::Terminate() {
  CkvComPtr<IpzHost> previousHost;
  CkvComPtr<IUnknown> previousCallback;
  std::lock_guard<std::mutex> hold(hostLock_);
  previousHost = CkvComPtr<IpzHost>::Adopt(std::exchange(host_, nullptr));
  previousCallback = CkvComPtr<IUnknown>::Adopt(std::exchange(hostCallback_, nullptr));
  site_ = nullptr;
  return S_OK;
}

CkvComPtr<IUnknown> CpzProvider::hostCallback() const {
  std::lock_guard<std::mutex> hold(hostLock_);
  // The copy is made under the lock, so its reference exists before a concurrent Terminate can
  // release the object.
  return CkvComPtr<IUnknown>(hostCallback_);
}

CkvComPtr<IpzHost> CpzProvider::host() const {
  std::lock_guard<std::mutex> hold(hostLock_);
  return CkvComPtr<IpzHost>(host_);
}

CkvComPtr<IpzSite> CpzProvider::site() const {
  std::lock_guard<std::mutex> hold(hostLock_);
  return CkvComPtr<IpzSite>(site_);
}

HRESULT CpzProvider::GetModuleValue(std::uint32_t* out) {
  if (!out) return E_POINTER;
  *out = gModuleValue.load();
  return S_OK;
}

HRESULT CpzProvider::SetModuleValue(std::uint32_t value) {
  gModuleValue.store(value);
  return S_OK;
}

HRESULT CpzProvider::Provider9(Word, std::uint32_t* out) {
  if (!out) return E_POINTER;
  *out = 0;
  return S_OK;
}

// An empty list answers S_FALSE and leaves both outputs untouched; the hook's HRESULT is not
// consulted. Example: 3 classes give a 48-byte task-allocator block and *count = 3. A bad_alloc
// while the hook fills the vector becomes E_OUTOFMEMORY.
HRESULT CpzProvider::GetItemClasses(GUID** classes, std::uint32_t* count) {
  try {
    std::vector<GUID> list;
    itemClasses(list);
    if (list.empty()) return S_FALSE;
    auto* array = static_cast<GUID*>(GuardedTaskMemAllocArray(list.size(), sizeof(GUID)));
    if (!array) return E_OUTOFMEMORY;
    std::memcpy(array, list.data(), list.size() * sizeof(GUID));
    *count = static_cast<std::uint32_t>(list.size());
    *classes = array;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The provider GUID comes from the providerGuid hook, which gives GUID_NULL unless overridden.
HRESULT CpzProvider::GetProviderInfo(PzProviderInfo* info) {
  if (!info) return E_POINTER;
  info->word0 = 7;
  info->word4 = 0;
  providerGuid(&info->provider);
  info->word24 = 0;
  info->word44 = 1;
  info->word48 = 1;
  return S_OK;
}

HRESULT CpzProvider::Provider12(std::uint32_t* a, std::uint32_t* b, Word) {
  if (!a || !b) return E_POINTER;
  *a = 0;
  *b = 0;
  return S_OK;
}

// Both forward to the virtual hooks, which answer S_FALSE unless a concrete provider overrides
// them.
HRESULT CpzProvider::CreateItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) {
  return createItemUI(moniker, outer, out);
}

HRESULT CpzProvider::CreateSecondaryItemUI(const CKVIM* moniker, IUnknown* primary,
                                           std::uint32_t index, IUnknown* outer,
                                           IUnknown** out) {
  return createSecondaryItemUI(moniker, primary, index, outer, out);
}

// Only the first non-null callback is kept, and later calls still answer S_OK without replacing
// it. A null argument leaves the slot empty, so a later callback can still be set. The reference
// added here is given up by Terminate.
HRESULT CpzProvider::SetHostCallback(IUnknown* callback) {
  std::lock_guard<std::mutex> hold(hostLock_);
  if (hostCallback_) return S_OK;
  hostCallback_ = callback;
  if (hostCallback_) hostCallback_->AddRef();
  return S_OK;
}

HRESULT CpzProvider::GetNameOf(const GUID* id, BSTR* out) { return nameOf(id, out); }

// The outputs are cleared first, so every failure path leaves null and zero behind.
HRESULT CpzProvider::GetCommandDescriptors(PzCommandDescriptorRecord** array,
                                           std::uint32_t* count) {
  *array = nullptr;
  *count = 0;
  std::vector<PzCommandDescriptor> list;
  try {
    commandDescriptors(list);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (list.empty()) return S_FALSE;
  auto* records = static_cast<PzCommandDescriptorRecord*>(
      GuardedTaskMemAllocArray(list.size(), sizeof(PzCommandDescriptorRecord)));
  if (!records) return E_OUTOFMEMORY;
  // Zeroing gives every record not yet filled a null name and null classes, so freeAll can walk
  // all list.size() records at any point of the loop.
  std::memset(records, 0, list.size() * sizeof(PzCommandDescriptorRecord));
  auto freeAll = [&] {
    for (std::size_t i = 0; i < list.size(); ++i) {
      BstrFree(records[i].name);
      PlainTaskMemFree(records[i].classes);
    }
    PlainTaskMemFree(records);
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const PzCommandDescriptor& source = list[i];
    PzCommandDescriptorRecord& record = records[i];
    record.id = source.id;
    // A null source name becomes an empty string, so every record gets a BSTR.
    record.name = BstrAlloc(source.name ? source.name : u"");
    if (!record.name) {
      freeAll();
      return E_OUTOFMEMORY;
    }
    // Classes are copied only when both the count and the pointer are set; otherwise the record
    // keeps null and 0 from the memset. Example: count 2 gives a 32-byte block.
    if (source.count != 0 && source.classes) {
      record.classes =
          static_cast<GUID*>(GuardedTaskMemAllocArray(source.count, sizeof(GUID)));
      if (!record.classes) {
        freeAll();
        return E_OUTOFMEMORY;
      }
      std::memcpy(record.classes, source.classes, std::size_t{source.count} * sizeof(GUID));
      record.count = source.count;
    }
  }
  *array = records;
  *count = static_cast<std::uint32_t>(list.size());
  return S_OK;
}

HRESULT CpzProvider::Provider18(Word, IUnknown** out) {
  *out = nullptr;
  return S_OK;
}

HRESULT CpzProvider::GetHostServices(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // host() supplies a counted reference, so the host stays alive through QueryInterface even if
  // Terminate runs meanwhile. S_OK is answered with or without a host.
  if (CkvComPtr<IpzHost> held = host()) {
    held->QueryInterface(IID_IpzHostServices, reinterpret_cast<void**>(out));
  }
  return S_OK;
}

HRESULT CpzProvider::GetSite(IUnknown** out) {
  *out = site().Detach();
  return S_OK;
}

HRESULT CpzProvider::GetQuestionableItems(GUID** ids, std::uint32_t** values,
                                          std::uint32_t* count) {
  std::vector<GUID> idList;
  std::vector<std::uint32_t> valueList;
  HRESULT hr;
  // Any exception from the hook becomes E_FAIL, and differing list lengths give E_FAIL before any
  // output is written. *count is written even when the answer is S_FALSE; ids and values are
  // written only on S_OK.
  try {
    hr = questionableItems(idList, valueList);
  } catch (...) {
    return E_FAIL;
  }
  if (idList.size() != valueList.size()) return E_FAIL;
  *count = static_cast<std::uint32_t>(idList.size());
  if (hr != S_OK || idList.empty()) return S_FALSE;
  auto* idArray = static_cast<GUID*>(GuardedTaskMemAllocArray(idList.size(), sizeof(GUID)));
  auto* valueArray = static_cast<std::uint32_t*>(
      GuardedTaskMemAllocArray(valueList.size(), sizeof(std::uint32_t)));
  // The two blocks are allocated independently, so if either allocation fails both are freed.
  if (!idArray || !valueArray) {
    PlainTaskMemFree(idArray);
    PlainTaskMemFree(valueArray);
    return E_OUTOFMEMORY;
  }
  std::memcpy(idArray, idList.data(), idList.size() * sizeof(GUID));
  std::memcpy(valueArray, valueList.data(), valueList.size() * sizeof(std::uint32_t));
  *ids = idArray;
  *values = valueArray;
  return S_OK;
}

HRESULT CpzProvider::GetExpertInfo(PzExpertInfo* info) {
  // The memset zeroes every field the code below leaves unset, including word48 and word52. A
  // failed Guid::parse gives GUID_NULL instead of an exception.
  std::memset(info, 0, sizeof *info);
  info->size = sizeof *info;
  info->name = BstrAlloc(u"Unimplemented import/export expert");
  info->icon = Desktop().questionIcon();
  try {
    info->classId = Guid::parse(kv::hbq::WString(u"{5ACC6327-A747-4670-B98B-46D6EC31DED7}"));
  } catch (const kv::hbq::exception::BadGuidString&) {
    info->classId = GUID_NULL;
  }
  providerGuid(&info->provider);
  info->word44 = 1;
  return S_OK;
}

HRESULT CpzProvider::Expert21(Word a, Word b) {
  // Only a == 0 proceeds. b goes to the virtual Expert5, so an override is reached.
  if (a != 0) return PZ_E_UNSUPPORTED;
  return Expert5(b);
}

HRESULT CpzProvider::Expert22(Word a, const std::uint32_t* itemNumber, Word c) {
  ScopedMoniker moniker;
  // Only itemNumber is set in the moniker. Values above INT32_MAX turn negative in the cast.
  moniker.get()->itemNumber = static_cast<std::int32_t>(*itemNumber);
  return Expert11(a, moniker.get(), c);
}

HICON CpzProvider::loadIcon(std::uint32_t id) {
  // The first call fills the table through the hook, exactly once. Ids not found in the table fall
  // back to the plug-in module's own resources.
  std::call_once(iconTableFilled_, [this] { fillIconTable(); });
  auto it = iconTable_.find(id);
  if (it != iconTable_.end()) return it->second;
  return Resources().icon(nullptr, id);
}

void CpzProvider::loadString(kv::hbq::WString& out, std::uint32_t id) {
  std::call_once(stringTableFilled_, [this] { fillStringTable(); });
  auto it = stringTable_.find(id);
  if (it != stringTable_.end()) {
    out = it->second;
    return;
  }
  out = Resources().string(nullptr, id);
}

void CpzProvider::loadStringAny(kv::hbq::WString& out, std::uint32_t id) {
  // The held count keeps the default instance alive while its loadString runs, and it is released
  // through asProvider(). Without a default instance, the text comes from the plug-in's own
  // module.
  if (CpzProvider* provider = holdDefaultProvider()) {
    provider->loadString(out, id);
    provider->asProvider()->Release();
    return;
  }
  out = Resources().string(nullptr, id);
}

HICON CpzProvider::loadIconAny(std::uint32_t id) {
  if (CpzProvider* provider = holdDefaultProvider()) {
    HICON icon = provider->loadIcon(id);
    provider->asProvider()->Release();
    return icon;
  }
  return Resources().icon(nullptr, id);
}

}  // namespace pz
