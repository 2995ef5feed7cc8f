// A small provider built on the framework, as a plug-in: three item classes, a string and an
// icon table, a batch command with its popup entry, and an item UI with a six-entry popup
// menu, commands, clipboard data and attributes. It reports what it does to the host object.
#pragma once

#include <atomic>
#include <cstdint>

#include "provider/cmdtable.h"
#include "provider/itemclass.h"
#include "provider/itemui.h"
#include "provider/provider.h"

namespace testprovider {

using namespace pz;
// Qt's Windows headers declare a global HRESULT of their own; this one is the interface's.
using pz::HRESULT;

inline constexpr GUID kProviderGuid = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E01}");
inline constexpr GUID kFolderClass = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E02}");
inline constexpr GUID kVariableClass = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E03}");
inline constexpr GUID kGenericClass = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E04}");
inline constexpr GUID kBatchCommand = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E10}");
inline constexpr GUID kItemCommand = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E11}");
inline constexpr GUID kRenameCommand = MakeGuid("{6E2A3A44-0D51-4C3B-9F0E-2B7D5A1C8E12}");
// Only a moniker named so gets the variable class's secondary item UI.
inline constexpr const char16_t* kMotorName = u"Motor";
// The provider's own icon; natively no window system makes icons, so any handle will do.
inline HICON const kOwnIcon = reinterpret_cast<HICON>(std::uintptr_t{0x5A5A});

class TestProvider : public CpzProvider {
 public:
  TestProvider() = default;

  void fillStringTable() override;
  void fillIconTable() override;
  HRESULT questionableItems(std::vector<GUID>& ids, std::vector<std::uint32_t>& values) override;
  HRESULT createItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) override;
  HRESULT createSecondaryItemUI(const CKVIM* moniker, IUnknown* primary, std::uint32_t index,
                                IUnknown* outer, IUnknown** out) override;
  HRESULT itemClasses(std::vector<GUID>& classes) override;
  HRESULT commandDescriptors(std::vector<PzCommandDescriptor>& descriptors) override;
  GUID* providerGuid(GUID* out) override;

  HRESULT buildBatchPopupMenu(std::uint32_t flags, IUnknown* target, IEnumKVIM* selection,
                              int* added) override;
  HRESULT executeBatch(CpzCommandId command, IEnumKVIM* selection) override;
  HRESULT queryBatchStatus(CpzCommandStatus* status, IEnumKVIM* selection) override;

  // Batch command handlers.
  void runBatch(IEnumKVIM* selection);
  void batchStatus(CpzCommandStatus* status, IEnumKVIM* selection);

  static ItemClassRegistry<TestProvider>& registry();
  static const CommandTable<PraxoBatchCmdEntry<TestProvider>>& batchTable();
  // How often any instance filled its string table, for the fill-once check.
  static std::atomic<int> stringTableFills;

  // Filter of the folder class: a folder with item number 13 has no item UI.
  bool notThirteen(const CKVIM* moniker, IUnknown* primary) { return moniker->itemNumber != 13; }

  std::atomic<bool> batchEnabled{true};
};

// The item UI of folders: a popup menu of six records, two commands, Linkport data, help and
// attributes.
class TestItemUI : public CpzItemUI {
 public:
  TestItemUI();

  HRESULT buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) override;
  HRESULT execute(CpzCommandId command) override;
  HRESULT queryStatus(CpzCommandStatus* status) override;
  bool linkportText(kv::hbq::WString& out) override;
  HRESULT clipboardName(BSTR* out) override;
  void fillAttributes(AttributeList& list) override;
  bool handlesKeys() override { return true; }
  HRESULT onKeyHook(std::uint32_t message, std::uint32_t key, std::uint32_t modifiers) override;

  void open();
  void rename(std::uint32_t number);
  void openStatus(CpzCommandStatus* status);

  static const CommandTable<PraxoCmdEntry<TestItemUI>>& commandTable();
};

// The secondary item UI of variables named "Motor", and of anything whose primary item UI
// answers IpzItemUI: the framework's defaults alone.
class TestSecondaryItem : public CpzItemUI {};

}  // namespace testprovider
