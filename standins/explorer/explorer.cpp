// The stand-in explorer's recording host objects, selections and driver.
#include "explorer/explorer.h"

#include <cstring>

#include "com/bstr.h"
#include "com/taskallocator.h"

namespace explorer {

namespace {

// Shared QueryInterface body for the recording objects. For IUnknown or the object's own IID it
// hands out the object cast to Interface and adds a reference; for any other IID it sets *out to
// null and returns E_NOINTERFACE. The static_cast picks the right base subobject, which matters
// for objects with several interface bases.
template <typename Interface, typename Object>
HRESULT Answer(Object* object, const IID& iid, const IID& own, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == own) {
    *out = static_cast<Interface*>(object);
    object->addRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Copies by the BSTR's stored length, so embedded null characters survive; a null BSTR gives an
// empty string.
std::u16string TextOf(BSTR text) {
  return text ? std::u16string(text, dk::com::SysStringLen(text)) : std::u16string();
}

// Frees whatever *to holds first, so `to` must be zeroed or hold a moniker from MakeMoniker. It
// then builds a deep copy with its own BSTR and its own class array; the further classes are
// copied only when the count is positive and the pointer is non-null.
void CopyMoniker(CKVIM* to, const CKVIM& from) {
  FreeMoniker(to);
  std::vector<GUID> further;
  if (from.furtherClassCount > 0 && from.furtherClasses) {
    further.assign(from.furtherClasses, from.furtherClasses + from.furtherClassCount);
  }
  *to = MakeMoniker(from.name, from.provider, from.itemNumber, from.itemClass, further);
}

}  // namespace

// Returns the value produced by the decrement rather than reading count_ again, because at zero
// the object has already been deleted.
std::uint32_t Counted::release() {
  std::uint32_t count = --count_;
  if (count == 0) delete this;
  return count;
}

// IpzHostServices is checked here because Answer knows only one own IID; both interfaces lead to
// the same object and the same count.
HRESULT RecordingHost::QueryInterface(const IID& iid, void** out) {
  if (out && iid == IID_IpzHostServices) {
    *out = static_cast<IpzHostServices*>(this);
    addRef();
    return S_OK;
  }
  return Answer<IpzHost>(this, iid, IID_IpzHost, out);
}

HRESULT RecordingHost::CommandStateChanged(const CpzCommandId* command, const CKVIM* item,
                                           std::uint32_t newState) {
  // The lock keeps reports() from copying reports_ while a report is being appended. `command` is
  // dereferenced unconditionally and must be non-null; a null `item` is recorded with an empty
  // name and item number 0.
  std::lock_guard<std::mutex> hold(lock_);
  reports_.push_back({*command, item ? NameOf(*item) : std::u16string(),
                      item ? item->itemNumber : 0, newState});
  return S_OK;
}

// Returns a copy taken under the lock, so the caller reads it without holding lock_.
std::vector<StateReport> RecordingHost::reports() const {
  std::lock_guard<std::mutex> hold(lock_);
  return reports_;
}

HRESULT RecordingSite::QueryInterface(const IID& iid, void** out) {
  return Answer<IpzSite>(this, iid, IID_IpzSite, out);
}

HRESULT RecordingCallback::QueryInterface(const IID& iid, void** out) {
  return Answer<IpzHostCallback>(this, iid, IID_IpzHostCallback, out);
}

// `item` must be non-null; only its name is kept.
HRESULT RecordingCallback::DeleteItem(const CKVIM* item) {
  deleted.push_back(NameOf(*item));
  return S_OK;
}

// Drops the one selection reference that each AddItemWithSelection handed to this target.
RecordingMenu::~RecordingMenu() {
  for (RecordedItem& item : items) {
    if (item.selection) item.selection->Release();
  }
}

HRESULT RecordingMenu::QueryInterface(const IID& iid, void** out) {
  return Answer<IpzMenuTarget>(this, iid, IID_IpzMenuTarget, out);
}

HRESULT RecordingMenu::AddItem(const PzMenuItemRecord* item) {
  return AddItemWithSelection(item, nullptr);
}

// Copies both texts into owned strings and then nulls the record's text pointers, so a stored
// record never points at BSTRs the caller frees after the call. The selection is stored without
// AddRef because its reference passes to the target.
HRESULT RecordingMenu::AddItemWithSelection(const PzMenuItemRecord* item, IEnumKVIM* selection) {
  RecordedItem recorded{*item, TextOf(item->text), TextOf(item->statusText), selection};
  recorded.record.text = nullptr;
  recorded.record.statusText = nullptr;
  items.push_back(recorded);
  return S_OK;
}

HostSelection::HostSelection(std::vector<CKVIM> monikers) : monikers_(std::move(monikers)) {}

HostSelection::~HostSelection() {
  for (CKVIM& moniker : monikers_) FreeMoniker(&moniker);
}

HRESULT HostSelection::QueryInterface(const IID& iid, void** out) {
  return Answer<IEnumKVIM>(this, iid, IID_IEnumKVIM, out);
}

// Copies monikers from the cursor until `count` is reached or the list runs out; CopyMoniker frees
// each out slot first, so every slot must be zeroed or hold a valid moniker. Example: with 3
// monikers, cursor 2 and count 2, one moniker is copied, *fetched is 1, and the result is S_FALSE.
HRESULT HostSelection::Next(std::uint32_t count, CKVIM* out, std::uint32_t* fetched) {
  std::uint32_t copied = 0;
  while (copied < count && cursor_ < monikers_.size()) CopyMoniker(&out[copied++], monikers_[cursor_++]);
  if (fetched) *fetched = copied;
  return copied == count ? S_OK : S_FALSE;
}

// Clamps the move to what is left. Example: with 3 monikers, cursor 1 and count 5, the cursor ends
// at 3 and the result is S_FALSE.
HRESULT HostSelection::Skip(std::uint32_t count) {
  std::size_t left = monikers_.size() - cursor_;
  cursor_ += count < left ? count : left;
  return count <= left ? S_OK : S_FALSE;
}

HRESULT HostSelection::Reset() {
  cursor_ = 0;
  return S_OK;
}

// Each slot is zeroed before CopyMoniker, because CopyMoniker frees the slot first. The clone
// starts at cursor 0 rather than at this object's cursor, and the caller receives its single
// initial reference.
HRESULT HostSelection::Clone(IEnumKVIM** out) {
  std::vector<CKVIM> copies(monikers_.size());
  for (std::size_t i = 0; i < monikers_.size(); ++i) {
    std::memset(&copies[i], 0, sizeof(CKVIM));
    CopyMoniker(&copies[i], monikers_[i]);
  }
  *out = new HostSelection(std::move(copies));
  return S_OK;
}

// The name is a BSTR and the further classes live in task memory; an empty list leaves
// furtherClasses null and the count at 0.
CKVIM MakeMoniker(const char16_t* name, const GUID& provider, std::int32_t number,
                  const GUID& itemClass, std::vector<GUID> furtherClasses) {
  CKVIM moniker{};
  moniker.size = sizeof(CKVIM);
  moniker.name = dk::com::SysAllocString(name);
  moniker.provider = provider;
  moniker.itemNumber = number;
  moniker.itemClass = itemClass;
  if (!furtherClasses.empty()) {
    moniker.furtherClasses =
        static_cast<GUID*>(dk::com::CoTaskAlloc(furtherClasses.size() * sizeof(GUID)));
    std::memcpy(moniker.furtherClasses, furtherClasses.data(), furtherClasses.size() * sizeof(GUID));
    moniker.furtherClassCount = static_cast<std::int32_t>(furtherClasses.size());
  }
  return moniker;
}

// After freeing, the whole record is zeroed and `size` is set again, so freeing the same moniker
// twice or reusing it as a CopyMoniker target frees nothing stale.
void FreeMoniker(CKVIM* moniker) {
  dk::com::SysFreeString(moniker->name);
  dk::com::CoTaskFree(moniker->furtherClasses);
  std::memset(moniker, 0, sizeof *moniker);
  moniker->size = sizeof(CKVIM);
}

std::u16string NameOf(const CKVIM& moniker) { return TextOf(moniker.name); }

Explorer::Explorer(const char* pluginPath)
    : plugin_(pluginPath),
      host_(new RecordingHost),
      site_(new RecordingSite),
      callback_(new RecordingCallback) {
  // Any failure from here on leaves provider_ null, but the recording objects exist either way, so
  // the destructor can always release them.
  if (!plugin_.loaded()) return;
  std::int32_t value = -1;
  plugin_.getModuleInfo(2, &value);
  plugin_.setClassCreator(nullptr);
  void* provider = nullptr;
  if (plugin_.getProvider(0, &provider) != S_OK || !provider) return;
  // The raw provider reference is released once IpzProvider3 has been asked for, so provider_
  // holds the only reference this object keeps.
  auto* unknown = static_cast<IUnknown*>(provider);
  unknown->QueryInterface(IID_IpzProvider3, reinterpret_cast<void**>(&provider_));
  unknown->Release();
  if (!provider_) return;
  // The host is cast explicitly to IpzHost* because RecordingHost has two IUnknown bases.
  provider_->Initialize(site_, 0, static_cast<IpzHost*>(host_), 0);
  provider_->SetHostCallback(callback_);
}

// Terminate comes before Release. The recording objects are then released; any reference the
// plug-in still holds keeps that object alive.
Explorer::~Explorer() {
  if (provider_) {
    provider_->Terminate();
    provider_->Release();
  }
  callback_->release();
  site_->release();
  host_->release();
}

// Needs a non-null provider_. The reference the call returns is wrapped with Adopt, and hr is
// passed on even when `out` stays null.
CkvComPtr<IUnknown> Explorer::itemUI(const CKVIM& moniker, HRESULT* result) {
  IUnknown* out = nullptr;
  HRESULT hr = provider_->CreateItemUI(&moniker, nullptr, &out);
  if (result) *result = hr;
  return CkvComPtr<IUnknown>::Adopt(out);
}

CkvComPtr<IUnknown> Explorer::secondaryItemUI(const CKVIM& moniker, IUnknown* primary,
                                              std::uint32_t index, HRESULT* result) {
  IUnknown* out = nullptr;
  HRESULT hr = provider_->CreateSecondaryItemUI(&moniker, primary, index, nullptr, &out);
  if (result) *result = hr;
  return CkvComPtr<IUnknown>::Adopt(out);
}

}  // namespace explorer
