// The stand-in explorer: loads a provider plug-in by path, calls its exports, initialises the
// provider with recording host objects, and offers what a test needs to drive it: monikers,
// selections, menu targets that record what they are given.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "explorer/pzhost.h"
#include "provider/interfaces.h"

namespace explorer {

using namespace pz;
// Qt's Windows headers declare a global HRESULT of their own; this one is the interface's.
using pz::HRESULT;

// A plug-in library and its exports.
class PluginLibrary {
 public:
  using GetProvider = HRESULT(DK_STDCALL*)(std::int32_t newInstance, void** out);
  using GetModuleInfo = HRESULT(DK_STDCALL*)(std::int32_t kind, std::int32_t* out);
  using SetClassCreator = HRESULT(DK_STDCALL*)(void* creator);

  // Loads the library; loaded() tells whether it and its three exports were found.
  explicit PluginLibrary(const char* path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return getProvider && getModuleInfo && setClassCreator; }

  GetProvider getProvider = nullptr;
  GetModuleInfo getModuleInfo = nullptr;
  SetClassCreator setClassCreator = nullptr;

 private:
  void* module_ = nullptr;
};

// Reference counting shared by the recording objects; they are created on the heap and live
// while counted.
class Counted {
 public:
  virtual ~Counted() = default;
  std::uint32_t addRef() { return ++count_; }
  std::uint32_t release();

 private:
  std::atomic<std::uint32_t> count_{1};
};

// One call of IpzHost position 4.
struct StateReport {
  CpzCommandId command;
  std::u16string itemName;
  std::int32_t itemNumber;
  std::uint32_t value;
};

// The host object: IpzHost and IpzHostServices, recording state changes.
class RecordingHost : public IpzHost, public IpzHostServices, public Counted {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL Reserved3() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL CommandStateChanged(const CpzCommandId* command, const CKVIM* item,
                                         std::uint32_t newState) override;

  std::vector<StateReport> reports() const;

 private:
  mutable std::mutex lock_;
  std::vector<StateReport> reports_;
};

class RecordingSite : public IpzSite, public Counted {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
};

// The host callback: records the names of the items the plug-in asks to delete.
class RecordingCallback : public IpzHostCallback, public Counted {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL Reserved3() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved4() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved5() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved6() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved7() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved8() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL DeleteItem(const CKVIM* item) override;

  std::vector<std::u16string> deleted;
};

// A menu item as the target received it, with its texts copied.
struct RecordedItem {
  PzMenuItemRecord record;  // texts cleared: see text and statusText
  std::u16string text;
  std::u16string statusText;
  IEnumKVIM* selection;     // counted; released by the target
};

class RecordingMenu : public IpzMenuTarget, public Counted {
 public:
  ~RecordingMenu() override;
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL AddItem(const PzMenuItemRecord* item) override;
  HRESULT DK_STDCALL AddItemWithSelection(const PzMenuItemRecord* item,
                                          IEnumKVIM* selection) override;

  std::vector<RecordedItem> items;
};

// A selection of items as the explorer hands it to batch operations.
class HostSelection : public IEnumKVIM, public Counted {
 public:
  explicit HostSelection(std::vector<CKVIM> monikers);
  ~HostSelection() override;
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL Next(std::uint32_t count, CKVIM* out, std::uint32_t* fetched) override;
  HRESULT DK_STDCALL Skip(std::uint32_t count) override;
  HRESULT DK_STDCALL Reset() override;
  HRESULT DK_STDCALL Clone(IEnumKVIM** out) override;

 private:
  std::vector<CKVIM> monikers_;
  std::size_t cursor_ = 0;
};

// A host moniker, as the explorer allocates one (BSTR name, task-allocator class array).
CKVIM MakeMoniker(const char16_t* name, const GUID& provider, std::int32_t number,
                  const GUID& itemClass, std::vector<GUID> furtherClasses = {});
void FreeMoniker(CKVIM* moniker);
std::u16string NameOf(const CKVIM& moniker);

// The explorer with one plug-in loaded and its default provider initialised.
class Explorer {
 public:
  explicit Explorer(const char* pluginPath);
  ~Explorer();

  PluginLibrary& plugin() { return plugin_; }
  // The provider, initialised with the recording host and site; null when none was given.
  IpzProvider3* provider() const { return provider_; }
  RecordingHost& host() { return *host_; }
  RecordingCallback& callback() { return *callback_; }

  // An item UI for the moniker (primary), or a secondary one of the given index.
  CkvComPtr<IUnknown> itemUI(const CKVIM& moniker, HRESULT* result = nullptr);
  CkvComPtr<IUnknown> secondaryItemUI(const CKVIM& moniker, IUnknown* primary,
                                      std::uint32_t index, HRESULT* result = nullptr);

 private:
  PluginLibrary plugin_;
  IpzProvider3* provider_ = nullptr;
  RecordingHost* host_;
  RecordingSite* site_;
  RecordingCallback* callback_;
};

}  // namespace explorer
