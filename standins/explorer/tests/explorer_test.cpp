// The test provider driven through the stand-in explorer: provider lifecycle, item UIs by
// class, name rule and index, menus, commands, clipboard data and enumerators.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "com/globalmem.h"
#include "com/taskallocator.h"
#include "explorer/explorer.h"
#include "provider/desktop.h"
#include "provider/enumerators.h"
#include "provider/menuentry.h"
#include "provider/itemui.h"
#include "provider/moniker.h"
#include "provider/resources.h"
#include "testprovider/testprovider.h"

namespace explorer {
namespace {

using testprovider::kBatchCommand;
using testprovider::kFolderClass;
using testprovider::kGenericClass;
using testprovider::kItemCommand;
using testprovider::kProviderGuid;
using testprovider::kRenameCommand;
using testprovider::kVariableClass;

// Queries `object` for `iid` into a fresh smart pointer; a null object, or a failed query, leaves
// it empty. The query's result code is dropped, so callers test the returned pointer.
template <typename I>
CkvComPtr<I> As(IUnknown* object, const IID& iid) {
  CkvComPtr<I> result;
  if (object) object->QueryInterface(iid, result.ReceiveVoid());
  return result;
}

// Owns one moniker for the length of a scope and frees it on destruction, so each test case's
// moniker is released even when an assertion returns early.
struct Moniker {
  explicit Moniker(CKVIM m) : value(m) {}
  ~Moniker() { FreeMoniker(&value); }
  CKVIM value;
};

// Each test gets a new Explorer, which loads the plug-in from TEST_PROVIDER_PATH and hands out its
// provider, host and callback objects.
class ExplorerTest : public ::testing::Test {
 protected:
  Explorer explorer{TEST_PROVIDER_PATH};
};

TEST_F(ExplorerTest, LoadsThePluginAndInitialisesItsProvider) {
  ASSERT_TRUE(explorer.plugin().loaded());
  ASSERT_NE(nullptr, explorer.provider());
  std::int32_t value = -1;
  // Module info 2 yields 100; a null out-pointer is refused with E_POINTER before any index is
  // looked at.
  EXPECT_EQ(S_OK, explorer.plugin().getModuleInfo(2, &value));
  EXPECT_EQ(100, value);
  EXPECT_EQ(E_POINTER, explorer.plugin().getModuleInfo(1, nullptr));
  PzProviderInfo info;
  // Filling the record with 0xAB first shows which bytes GetProviderInfo writes: `unwritten[0]`
  // still holding 0xAB means that field is left alone.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(S_OK, explorer.provider()->GetProviderInfo(&info));
  EXPECT_EQ(7u, info.word0);
  EXPECT_TRUE(info.provider == kProviderGuid);
  EXPECT_EQ(0xABu, info.unwritten[0]);
  EXPECT_EQ(1u, info.word48);
  CkvComPtr<IUnknown> services;
  EXPECT_EQ(S_OK, explorer.provider()->GetHostServices(services.Receive()));
  EXPECT_NE(nullptr, services.get());
  GUID* classes = nullptr;
  std::uint32_t count = 0;
  // The provider allocates the class array; the caller frees it with the task allocator at the
  // end.
  ASSERT_EQ(S_OK, explorer.provider()->GetItemClasses(&classes, &count));
  // Map order of the registry, GUID_NULL first.
  ASSERT_EQ(4u, count);
  EXPECT_TRUE(classes[0] == GUID_NULL);
  EXPECT_TRUE(classes[1] == kFolderClass);
  EXPECT_TRUE(classes[2] == kVariableClass);
  EXPECT_TRUE(classes[3] == kGenericClass);
  dk::com::CoTaskFree(classes);
}

TEST_F(ExplorerTest, DefaultAndFurtherInstances) {
  // Adopts the reference that getProvider hands out, so each returned pointer releases it when it
  // goes out of scope.
  auto get = [&](std::int32_t newInstance) {
    IUnknown* out = nullptr;
    EXPECT_EQ(S_OK, explorer.plugin().getProvider(newInstance, reinterpret_cast<void**>(&out)));
    return CkvComPtr<IUnknown>::Adopt(out);
  };
  CkvComPtr<IUnknown> first = get(0);
  CkvComPtr<IUnknown> again = get(0);
  // Two requests for the default (0) give the same object; a request with 1 builds a separate
  // instance.
  EXPECT_EQ(first.get(), again.get());
  CkvComPtr<IUnknown> further = get(1);
  EXPECT_NE(first.get(), further.get());
  // A further instance leaves the default slot as it was.
  EXPECT_EQ(first.get(), get(0).get());
  // Dropping the further instance's last reference does not touch the default slot.
  further = CkvComPtr<IUnknown>();
  EXPECT_EQ(first.get(), get(0).get());
  EXPECT_EQ(E_POINTER, explorer.plugin().getProvider(0, nullptr));
}

// Runs without the fixture, so this test alone holds the default provider and can watch its final
// release.
TEST(ExplorerLifecycle, FinalReleaseOfTheDefaultMakesTheNextOneNew) {
  PluginLibrary plugin(TEST_PROVIDER_PATH);
  ASSERT_TRUE(plugin.loaded());
  void* out = nullptr;
  ASSERT_EQ(S_OK, plugin.getProvider(0, &out));
  auto* first = static_cast<IUnknown*>(out);
  CkvComPtr<IpzProvider3> provider = As<IpzProvider3>(first, IID_IpzProvider3);
  // A second Initialize releases the host it replaces; Terminate forgets the site.
  auto* host1 = new RecordingHost;
  auto* host2 = new RecordingHost;
  auto* site = new RecordingSite;
  provider->Initialize(site, 0, static_cast<IpzHost*>(host1), 0);
  // AddRef returns the new count, so subtracting one gives the count before it: 2 means the test's
  // own reference plus one held by the provider.
  EXPECT_EQ(2u, host1->AddRef() - 1);
  host1->Release();
  provider->Initialize(site, 0, static_cast<IpzHost*>(host2), 0);
  // After the second Initialize, host1 is back to the test's single reference, so the provider let
  // it go.
  EXPECT_EQ(1u, host1->AddRef() - 1);
  host1->Release();
  CkvComPtr<IUnknown> kept;
  provider->GetSite(kept.Receive());
  EXPECT_NE(nullptr, kept.get());
  kept = CkvComPtr<IUnknown>();
  provider->Terminate();
  provider->GetSite(kept.Receive());
  EXPECT_EQ(nullptr, kept.get());
  // Terminate also drops the provider's reference to host2: only the test's own is left.
  EXPECT_EQ(1u, host2->AddRef() - 1);
  host2->Release();
  provider = CkvComPtr<IpzProvider3>();
  // This is the last reference to the first default instance, so the next getProvider(0) must
  // construct a new one.
  first->Release();
  ASSERT_EQ(S_OK, plugin.getProvider(0, &out));
  auto* second = static_cast<IUnknown*>(out);
  // Release returning 0 shows the new default had only the reference just handed out.
  EXPECT_EQ(0u, second->Release());
  host1->release();
  host2->release();
  site->release();
}

TEST(ExplorerLifecycle, ThreadsGettingAndReleasingProviders) {
  PluginLibrary plugin(TEST_PROVIDER_PATH);
  ASSERT_TRUE(plugin.loaded());
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        void* out = nullptr;
        // The boolean converts to 0 or 1, so every fifth step asks for a further instance and the
        // rest share the default, e.g. t=2, i=3 gives 5 % 5 == 0, a further instance.
        if (plugin.getProvider((i + t) % 5 == 0, &out) != S_OK || !out) {
          ++failures;
          continue;
        }
        auto* unknown = static_cast<IUnknown*>(out);
        // Every provider handed out is alive: its strings can be read.
        CkvComPtr<IpzProvider3> provider = As<IpzProvider3>(unknown, IID_IpzProvider3);
        GUID* classes = nullptr;
        std::uint32_t count = 0;
        // A null interface or a failed call each count as one failure; the array is freed either
        // way, and CoTaskFree is given null when the call allocated nothing.
        if (!provider || provider->GetItemClasses(&classes, &count) != S_OK) ++failures;
        dk::com::CoTaskFree(classes);
        provider = CkvComPtr<IpzProvider3>();
        unknown->Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Eight threads of 300 steps each must all succeed for the count to stay 0.
  EXPECT_EQ(0, failures.load());
}

TEST_F(ExplorerTest, HostCallbackKeepsTheFirstObject) {
  auto* second = new RecordingCallback;
  // A second callback is accepted with S_OK, yet the Delete below still reaches the explorer's
  // first callback and never this one.
  EXPECT_EQ(S_OK, explorer.provider()->SetHostCallback(second));
  Moniker item(MakeMoniker(u"Pump", kProviderGuid, 1, kFolderClass));
  CkvComPtr<IUnknown> ui = explorer.itemUI(item.value);
  CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(ui.get(), IID_IpzItemUI5);
  ASSERT_TRUE(itemUI);
  EXPECT_EQ(S_OK, itemUI->Delete(1));
  ASSERT_EQ(1u, explorer.callback().deleted.size());
  EXPECT_EQ(u"Pump", explorer.callback().deleted[0]);
  EXPECT_TRUE(second->deleted.empty());
  second->release();
}

TEST_F(ExplorerTest, ItemUIsByClassFilterNameRuleAndIndex) {
  // Each row is a moniker (name, provider, item number, class, further classes) and the result
  // CreateItemUI must give for it.
  struct Case {
    const char* what;
    const char16_t* name;
    GUID provider;
    std::int32_t number;
    GUID itemClass;
    std::vector<GUID> further;
    HRESULT primary;
  } cases[] = {
      {"folder", u"F", kProviderGuid, 1, kFolderClass, {}, S_OK},
      {"filtered folder", u"F", kProviderGuid, 13, kFolderClass, {}, S_FALSE},
      {"other provider", u"F", GUID_NULL, 1, kFolderClass, {}, S_FALSE},
      {"folder as further class", u"F", kProviderGuid, 1, kVariableClass, {kFolderClass}, S_OK},
      {"no class", u"F", kProviderGuid, 1, GUID_NULL, {}, S_FALSE},
      {"generic", nullptr, GUID_NULL, 0, kGenericClass, {}, S_OK},
  };
  // Item number 13 is refused by the folder filter; a provider GUID other than the test
  // provider's, or no class at all, also yields S_FALSE with no UI; a folder class listed only
  // among the further classes still matches.
  for (const Case& c : cases) {
    Moniker item(MakeMoniker(c.name, c.provider, c.number, c.itemClass, c.further));
    HRESULT hr = E_UNEXPECTED;
    CkvComPtr<IUnknown> ui = explorer.itemUI(item.value, &hr);
    EXPECT_EQ(c.primary, hr) << c.what;
    EXPECT_EQ(c.primary == S_OK, ui.get() != nullptr) << c.what;
    if (!ui) continue;
    CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(ui.get(), IID_IpzItemUI5);
    // `id` is preset to a non-null GUID so that GetId must overwrite it; the result must equal the
    // moniker's provider, which is GUID_NULL for the generic item.
    GUID id = kFolderClass;
    EXPECT_EQ(S_OK, itemUI->GetId(&id));
    EXPECT_TRUE(id == c.provider) << c.what;
    ScopedMoniker back;
    EXPECT_EQ(S_OK, itemUI->GetMoniker(back.get()));
    // A null name comes back as an empty string.
    EXPECT_EQ(std::u16string(c.name ? c.name : u""), NameOf(*back)) << c.what;
  }

  // Secondary item UIs: the any-class info binds to every primary item UI; the "Motor" rule
  // binds by name.
  Moniker folder(MakeMoniker(u"F", kProviderGuid, 1, kFolderClass));
  // This folder's item UI serves as the primary for every secondary case below.
  CkvComPtr<IUnknown> primary = explorer.itemUI(folder.value);
  ASSERT_TRUE(primary);
  struct Secondary {
    const char16_t* name;
    std::uint32_t index;
    bool withPrimary;
    HRESULT result;
  } secondaries[] = {
      {u"Motor", 0, true, S_OK},    // the any-class info
      {u"motor", 1, true, S_OK},    // the name rule ignores case
      {u"Motor", 2, true, S_FALSE},
      {u"Valve", 1, true, S_FALSE},
      {u"Valve", 0, false, S_FALSE},  // no primary: the required interface is missing
      {u"Motor", 0, false, S_OK},
  };
  // Index 0 is the any-class info and index 1 the name rule; index 2 has nothing behind it.
  // Without a primary, Valve gets nothing at index 0 while Motor still gets a UI.
  for (const Secondary& s : secondaries) {
    Moniker item(MakeMoniker(s.name, GUID_NULL, 2, kVariableClass));
    HRESULT hr = E_UNEXPECTED;
    CkvComPtr<IUnknown> ui =
        explorer.secondaryItemUI(item.value, s.withPrimary ? primary.get() : nullptr, s.index, &hr);
    // S_OK must come with a UI and S_FALSE with none.
    EXPECT_EQ(s.result, hr) << static_cast<int>(s.index);
    EXPECT_EQ(s.result == S_OK, ui.get() != nullptr);
  }
}

TEST_F(ExplorerTest, PopupMenuOfSixRecords) {
  Moniker item(MakeMoniker(u"F", kProviderGuid, 1, kFolderClass));
  CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(explorer.itemUI(item.value).get(), IID_IpzItemUI5);
  ASSERT_TRUE(itemUI);
  // A null target is rejected with E_POINTER before any record is built.
  EXPECT_EQ(E_POINTER, itemUI->BuildPopupMenu(0, nullptr));
  // Runs once unflagged and once with kFlaggedBuild; the flagged build leaves out the last row,
  // "Only unflagged", so it records 5 entries rather than 6.
  for (std::uint32_t flags : {0u, kFlaggedBuild}) {
    auto* menu = new RecordingMenu;
    EXPECT_EQ(S_OK, itemUI->BuildPopupMenu(flags, static_cast<IpzMenuTarget*>(menu)));
    const std::vector<RecordedItem>& items = menu->items;
    ASSERT_EQ(flags ? 5u : 6u, items.size());
    struct Row {
      std::uint32_t mask;
      std::u16string text;
      std::u16string status;
      std::int32_t position;
    } rows[] = {
        {0x4C, u"", u"", 0},
        {0x1DF, u"Open", u"Open", 1},
        {0x4F, u"Rename", u"", 2},
        // Explorer text 3 is only in resource libraries, which natively hold nothing.
        {sizeof(void*) == 4 ? 0xDEu : 0xDEu, u"Explorer text", u"", 3},
        {0x6E, u"Remove", u"", 9},
        {0x4F, u"Only unflagged", u"", 4},
    };
    // Rows are compared by index, so records must arrive in this order, with positions as given:
    // "Remove" carries position 9 while coming fifth.
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(rows[i].mask, items[i].record.mask) << i;
      EXPECT_EQ(rows[i].text, items[i].text) << i;
      EXPECT_EQ(rows[i].position, items[i].record.position) << i;
    }
    EXPECT_EQ(u"Open", items[1].statusText);
    // The Open record's icon is the provider's own handle from its icon table.
    EXPECT_EQ(testprovider::kOwnIcon, items[1].record.icon);
    EXPECT_EQ(60001u, items[1].record.extra2);
    EXPECT_EQ(2u, items[1].record.state);
    menu->release();
  }
}

TEST_F(ExplorerTest, BatchPopupEntryAndBatchCommand) {
  // Builds a host selection of monikers, one per class given; an empty list gives an empty
  // selection.
  auto selection = [](std::vector<GUID> classes) {
    std::vector<CKVIM> monikers;
    for (const GUID& c : classes) monikers.push_back(MakeMoniker(u"V", GUID_NULL, 1, c));
    return new HostSelection(std::move(monikers));
  };
  CkvComPtr<IpzBatchPopupMenu> popup =
      As<IpzBatchPopupMenu>(explorer.provider(), IID_IpzBatchPopupMenu);
  ASSERT_TRUE(popup);
  struct Case {
    std::vector<GUID> classes;
    std::size_t entries;
  } cases[] = {{{kVariableClass, kVariableClass}, 1}, {{kVariableClass, kFolderClass}, 0}, {{}, 1}};
  for (const Case& c : cases) {
    HostSelection* chosen = selection(c.classes);
    auto* menu = new RecordingMenu;
    EXPECT_EQ(S_OK, popup->BuildBatchPopupMenu(0, static_cast<IpzMenuTarget*>(menu), chosen));
    ASSERT_EQ(c.entries, menu->items.size());
    if (c.entries) {
      EXPECT_EQ(u"Open", menu->items[0].text);
      // The entry's own selection holds the kept monikers; run the command with it.
      IEnumKVIM* kept = menu->items[0].selection;
      CkvComPtr<IpzBatchCommand> batch =
          As<IpzBatchCommand>(explorer.provider(), IID_IpzBatchCommand);
      CpzCommandStatus status{};
      status.command = kBatchCommand;
      EXPECT_EQ(S_OK, batch->QueryBatchStatus(&status, kept));
      EXPECT_EQ(kCommandEnabled, status.flags);
      EXPECT_EQ(S_OK, batch->ExecuteBatch(CpzCommandId{kBatchCommand, 0}, kept));
      // The batch handler reports one value, here equal to the number of monikers in the
      // selection: 2 for two variables, 0 for the empty one.
      EXPECT_EQ(c.classes.size(), explorer.host().reports().back().value);
      // The same command with subindex 1 is answered S_FALSE.
      EXPECT_EQ(S_FALSE, batch->ExecuteBatch(CpzCommandId{kBatchCommand, 1}, kept));
      // A row without handlers is found and answers without touching the record.
      status = CpzCommandStatus{};
      status.command = kRenameCommand;
      // A preset flag value shows the status record is left unchanged for the rename row.
      status.flags = 0x10;
      EXPECT_EQ(S_OK, batch->QueryBatchStatus(&status, kept));
      EXPECT_EQ(0x10u, status.flags);
    }
    // A null target is rejected even with a valid selection.
    EXPECT_EQ(E_POINTER, popup->BuildBatchPopupMenu(0, nullptr, chosen));
    menu->release();
    chosen->release();
  }
}

TEST_F(ExplorerTest, ItemCommandsAndStates) {
  // Item number 4 is the number the rename case below reports back.
  Moniker item(MakeMoniker(u"F", kProviderGuid, 4, kFolderClass));
  CkvComPtr<IUnknown> ui = explorer.itemUI(item.value);
  CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(ui.get(), IID_IpzItemUI5);
  CkvComPtr<IpzCommand2> command = As<IpzCommand2>(ui.get(), IID_IpzCommand2);
  ASSERT_TRUE(itemUI && command);
  struct Case {
    CpzCommandId id;
    HRESULT result;
    std::uint32_t reported;
  } cases[] = {
      {{kItemCommand, 0}, S_OK, 1},
      {{kRenameCommand, 4}, S_OK, 4},
      {{kRenameCommand, 6}, S_FALSE, 0},
      {{kItemCommand, 1}, S_FALSE, 0},
  };
  for (const Case& c : cases) {
    std::size_t before = explorer.host().reports().size();
    EXPECT_EQ(c.result, itemUI->Execute(c.id));
    std::vector<StateReport> reports = explorer.host().reports();
    ASSERT_EQ(before + (c.result == S_OK ? 1 : 0), reports.size());
    if (c.result == S_OK) {
      EXPECT_EQ(c.reported, reports.back().value);
    }
  }
  CpzCommandStatus status{};
  status.command = kItemCommand;
  EXPECT_EQ(S_OK, itemUI->QueryStatus(&status));
  EXPECT_EQ(kCommandEnabled, status.flags);
  status.command = kBatchCommand;
  status.flags = 0x40;
  // The batch command is not in the item UI's table: S_FALSE, and the preset flags stay 0x40.
  EXPECT_EQ(S_FALSE, command->QueryCommandStatus(&status));
  EXPECT_EQ(0x40u, status.flags);
  std::uint32_t state = 9;
  // `state` starts at 9, so the check for 0 shows GetCommandState clears it even while answering
  // S_FALSE.
  EXPECT_EQ(S_FALSE, command->GetCommandState(CpzCommandId{kItemCommand, 0}, &state));
  EXPECT_EQ(0u, state);
}

// Copies a null-terminated UTF-16 string out of the medium's global block, locking only for the
// copy.
std::u16string WideBlock(const STGMEDIUM& medium) {
  auto* text = static_cast<const char16_t*>(dk::com::GlobalLock(medium.hGlobal));
  std::u16string result(text);
  dk::com::GlobalUnlock(medium.hGlobal);
  return result;
}

TEST_F(ExplorerTest, ClipboardFormatsAndData) {
  const ClipboardFormats& formats = RegisteredClipboardFormats();
  // The folder has Linkport data and a name; the generic item has neither.
  Moniker folder(MakeMoniker(u"Tank", kProviderGuid, 1, kFolderClass));
  Moniker generic(MakeMoniker(nullptr, GUID_NULL, 0, kGenericClass));
  // The same checks run for the folder, which has a name and Linkport data, and for the generic
  // item, which has neither.
  for (const CKVIM* moniker : {&folder.value, &generic.value}) {
    bool isFolder = moniker == &folder.value;
    CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(explorer.itemUI(*moniker).get(), IID_IpzItemUI5);
    ASSERT_TRUE(itemUI);
    CkvComPtr<IEnumFORMATETC> list;
    // Only direction 1 has a format list; 2 fails with E_FAIL.
    EXPECT_EQ(E_FAIL, itemUI->EnumFormatEtc(2, list.Receive()));
    ASSERT_EQ(S_OK, itemUI->EnumFormatEtc(1, list.Receive()));
    FORMATETC entries[8];
    std::uint32_t fetched = 0;
    // Asking for more entries than exist returns S_FALSE and reports how many were fetched.
    EXPECT_EQ(S_FALSE, list->Next(8, entries, &fetched));
    // Expected order: the two Praxo formats, Linkport for the folder only, then Unicode and narrow
    // text; every entry uses lindex -1 and global memory.
    std::vector<std::uint16_t> expected = {formats.praxo, formats.praxoKvim};
    if (isFolder) expected.push_back(formats.linkport);
    expected.push_back(CF_UNICODETEXT);
    expected.push_back(CF_TEXT);
    ASSERT_EQ(expected.size(), fetched);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i], entries[i].cfFormat);
      EXPECT_EQ(-1, entries[i].lindex);
      EXPECT_EQ(TYMED_HGLOBAL, entries[i].tymed);
    }
    // Skip over exactly the rest, then one more; a clone keeps the cursor.
    list->Reset();
    // For the folder's five formats, skipping 4 from the start leaves the cursor on the last
    // entry, CF_TEXT; the clone taken there reads CF_TEXT next while the source reaches the end.
    EXPECT_EQ(S_OK, list->Skip(static_cast<std::uint32_t>(expected.size()) - 1));
    CkvComPtr<IEnumFORMATETC> clone;
    ASSERT_EQ(S_OK, list->Clone(clone.Receive()));
    EXPECT_EQ(S_OK, list->Skip(1));
    EXPECT_EQ(S_FALSE, list->Skip(1));
    EXPECT_EQ(S_OK, clone->Next(1, entries, nullptr));
    EXPECT_EQ(CF_TEXT, entries[0].cfFormat);

    FORMATETC linkport = MakeFormat(formats.linkport);
    // Asking for Linkport on the generic item, or for an unknown format, gives E_UNEXPECTED rather
    // than a format error.
    EXPECT_EQ(isFolder ? S_OK : E_UNEXPECTED, itemUI->QueryGetData(&linkport));
    FORMATETC other = MakeFormat(0x7777);
    EXPECT_EQ(E_UNEXPECTED, itemUI->QueryGetData(&other));
    // A null medium is refused before the format is checked.
    EXPECT_EQ(E_POINTER, itemUI->GetData(&other, nullptr));

    STGMEDIUM medium{};
    FORMATETC text = MakeFormat(CF_UNICODETEXT);
    ASSERT_EQ(S_OK, itemUI->GetData(&text, &medium));
    EXPECT_EQ(TYMED_HGLOBAL, medium.tymed);
    // Both text formats carry the moniker's name, or an empty string for the unnamed generic item.
    EXPECT_EQ(isFolder ? u"Tank" : u"", WideBlock(medium));
    dk::com::GlobalFree(medium.hGlobal);
    FORMATETC narrow = MakeFormat(CF_TEXT);
    ASSERT_EQ(S_OK, itemUI->GetData(&narrow, &medium));
    EXPECT_STREQ(isFolder ? "Tank" : "", static_cast<const char*>(dk::com::GlobalLock(medium.hGlobal)));
    dk::com::GlobalFree(medium.hGlobal);
    FORMATETC kvim = MakeFormat(formats.praxoKvim);
    ASSERT_EQ(S_OK, itemUI->GetData(&kvim, &medium));
    // The Kvim format holds the moniker's text form as a wide string.
    EXPECT_EQ(std::u16string(MonikerText(*moniker).c_str()), WideBlock(medium));
    dk::com::GlobalFree(medium.hGlobal);
    FORMATETC id = MakeFormat(formats.praxo);
    ASSERT_EQ(S_OK, itemUI->GetData(&id, &medium));
    EXPECT_GE(dk::com::GlobalSize(medium.hGlobal), 16u);
    // The first 16 bytes of the Praxo block are the moniker's provider GUID.
    EXPECT_EQ(0, std::memcmp(dk::com::GlobalLock(medium.hGlobal), &moniker->provider, 16));
    dk::com::GlobalFree(medium.hGlobal);
  }
}

TEST_F(ExplorerTest, KeysHelpIconsAttributesAndEnumeratorClones) {
  Moniker folder(MakeMoniker(u"Tank", kProviderGuid, 1, kFolderClass));
  CkvComPtr<IpzItemUI5> itemUI = As<IpzItemUI5>(explorer.itemUI(folder.value).get(), IID_IpzItemUI5);
  ASSERT_TRUE(itemUI);

  // Keys, on a provider of this program, whose key state the test sets: the Delete key
  // deletes only with flags bit 1; the test provider handles the other keys itself.
  {
    // A provider built in this program, not the plug-in, because only this copy of the framework
    // sees the desktop calls the test replaces below.
    CKVComObject<testprovider::TestProvider>* local = nullptr;
    ASSERT_EQ(S_OK, CKVComObject<testprovider::TestProvider>::CreateInstance(&local));
    CkvComPtr<IpzProvider3> hold(local);
    auto* site = new RecordingSite;
    auto* callback = new RecordingCallback;
    local->Initialize(site, 0, static_cast<IpzHost*>(&explorer.host()), 0);
    local->SetHostCallback(callback);
    IUnknown* created = nullptr;
    ASSERT_EQ(S_OK, local->CreateItemUI(&folder.value, nullptr, &created));
    CkvComPtr<IpzItemUI5> keys = As<IpzItemUI5>(created, IID_IpzItemUI5);
    // As took its own reference, so the creation reference can go at once.
    created->Release();
    DesktopCalls calls = Desktop();
    // Only the Control key reads as held down.
    calls.isKeyDown = [](int key) { return key == kControlKey; };
    DesktopCalls saved = SetDesktopCalls(calls);
    // Without kDeleteKeyDeletes, Delete deletes nothing and the provider reports 2 for the held
    // Control key; with the flag set, the same key press deletes once.
    EXPECT_EQ(S_OK, keys->OnKey(kKeyDownMessage, kDeleteKey, 0));
    EXPECT_TRUE(callback->deleted.empty());
    EXPECT_EQ(2u, explorer.host().reports().back().value);  // Control
    keys->SetFlags(kDeleteKeyDeletes);
    EXPECT_EQ(S_OK, keys->OnKey(kKeyDownMessage, kDeleteKey, 0));
    EXPECT_EQ(1u, callback->deleted.size());
    // Restores the real desktop calls before the block ends, so later tests see them.
    SetDesktopCalls(saved);
    keys = CkvComPtr<IpzItemUI5>();
    local->Terminate();
    site->release();
    callback->release();
  }

  struct Help {
    std::uint32_t kind;
    HRESULT result;
    std::uint32_t number;
  } helps[] = {{0, S_OK, 11}, {1, S_FALSE, 0}, {3, S_OK, 42}, {2, E_INVALIDARG, 0}};
  for (const Help& h : helps) {
    // A non-null preset shows that every non-S_OK path writes null to the text.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    std::uint32_t number = 0;
    EXPECT_EQ(h.result, itemUI->GetHelp(h.kind, &text, &number)) << h.kind;
    EXPECT_EQ(h.number, number);
    EXPECT_EQ(h.result == S_OK, text != nullptr);
    if (h.kind == 3) {
      EXPECT_NE(std::u16string::npos, std::u16string(text).find(u"TestProvider"));
    }
    // Only successful calls hand over a string; SysFreeString is given null otherwise.
    dk::com::SysFreeString(h.result == S_OK ? text : nullptr);
  }

  HICON icon = nullptr;
  // Icon 0 is the provider's own; indexes 2 and 4 fail, and a failure writes null to the
  // out-pointer.
  EXPECT_EQ(S_OK, itemUI->GetIcon(0, &icon));
  EXPECT_EQ(testprovider::kOwnIcon, icon);
  EXPECT_EQ(E_FAIL, itemUI->GetIcon(2, &icon));
  EXPECT_EQ(nullptr, icon);
  EXPECT_EQ(E_FAIL, itemUI->GetIcon(4, &icon));
  EXPECT_EQ(E_POINTER, itemUI->GetIcon(0, nullptr));

  CkvComPtr<IpzEnumItemUIAttributes> attributes;
  ASSERT_EQ(S_OK, itemUI->GetAttributes(attributes.Receive()));
  IpzItemUIAttribute* got[3] = {};
  std::uint32_t fetched = 0;
  // There are two attributes, so a request for three gets both and S_FALSE.
  EXPECT_EQ(S_FALSE, attributes->Next(3, got, &fetched));
  EXPECT_EQ(2u, fetched);
  CkvComPtr<IpzEnumItemUIAttributes> clone;
  ASSERT_EQ(S_OK, attributes->Clone(clone.Receive()));
  attributes = CkvComPtr<IpzEnumItemUIAttributes>();  // the clone keeps the vector alive
  IpzItemUIAttribute* again = nullptr;
  EXPECT_EQ(S_OK, clone->Next(1, &again, nullptr));  // a clone starts at the beginning
  // The clone hands out the same attribute object, so each call to Next adds a reference to a
  // shared object, and the test releases each one it got.
  EXPECT_EQ(got[0], again);
  again->Release();
  got[0]->Release();
  got[1]->Release();

  // A moniker enumerator made by the framework, cloned and read after the source is gone.
  CKVIM a = MakeMoniker(u"A", GUID_NULL, 1, kVariableClass);
  CKVIM b = MakeMoniker(u"B", GUID_NULL, 2, kVariableClass);
  IEnumKVIM* monikers = nullptr;
  // The framework enumerator over two monikers; Skip moves the source cursor past A.
  ASSERT_EQ(S_OK, CreateMonikerEnumerator({&a, &b}, &monikers));
  EXPECT_EQ(S_OK, monikers->Skip(1));
  IEnumKVIM* copy = nullptr;
  ASSERT_EQ(S_OK, monikers->Clone(&copy));
  monikers->Release();
  CKVIM out[2];
  // Out slots are initialised before Next fills them and cleared afterwards, separately from
  // freeing the source monikers.
  MonikerInit(&out[0]);
  MonikerInit(&out[1]);
  // The clone still yields A then B after the source was skipped and released, then is at the end,
  // so Skip(1) fails.
  EXPECT_EQ(S_OK, copy->Next(2, out, &fetched));
  EXPECT_EQ(u"A", NameOf(out[0]));
  EXPECT_EQ(u"B", NameOf(out[1]));
  EXPECT_EQ(S_FALSE, copy->Skip(1));
  copy->Release();
  MonikerClear(&out[0]);
  MonikerClear(&out[1]);
  FreeMoniker(&a);
  FreeMoniker(&b);
}

TEST_F(ExplorerTest, ProviderFixedAnswersAndArrays) {
  IpzProvider3* provider = explorer.provider();
  PzCommandDescriptorRecord* records = nullptr;
  std::uint32_t count = 0;
  // Two descriptor records; the caller frees each name and class array, then the array itself.
  ASSERT_EQ(S_OK, provider->GetCommandDescriptors(&records, &count));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(std::u16string(u"Open"), std::u16string(records[0].name));
  EXPECT_EQ(2u, records[0].count);
  EXPECT_TRUE(records[0].classes[1] == kVariableClass);
  // The second descriptor has no classes: a null array with count 0.
  EXPECT_EQ(nullptr, records[1].classes);
  EXPECT_EQ(0u, records[1].count);
  for (std::uint32_t i = 0; i < count; ++i) {
    dk::com::SysFreeString(records[i].name);
    dk::com::CoTaskFree(records[i].classes);
  }
  dk::com::CoTaskFree(records);

  CkvComPtr<IpzQuestionableProvider> questionable =
      As<IpzQuestionableProvider>(provider, IID_IpzQuestionableProvider);
  GUID* ids = nullptr;
  std::uint32_t* values = nullptr;
  // Two questionable items, the second with value 2; both arrays belong to the caller.
  ASSERT_EQ(S_OK, questionable->GetQuestionableItems(&ids, &values, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(2u, values[1]);
  dk::com::CoTaskFree(ids);
  dk::com::CoTaskFree(values);

  CkvComPtr<IpzpcExpert2> expert = As<IpzpcExpert2>(provider, IID_IpzpcExpert2);
  ASSERT_TRUE(expert);
  // Expert21 and Expert24 refuse argument 1 with PZ_E_UNSUPPORTED; Expert21 accepts 0.
  EXPECT_EQ(PZ_E_UNSUPPORTED, expert->Expert21(1, 0));
  EXPECT_EQ(S_OK, expert->Expert21(0, 0));
  EXPECT_EQ(PZ_E_UNSUPPORTED, expert->Expert24(1, 0));
  std::uint32_t number = 5;
  EXPECT_EQ(S_OK, expert->Expert22(0, &number, 0));
  PzExpertInfo info;
  ASSERT_EQ(S_OK, expert->GetExpertInfo(&info));
  // The info record's size field must equal the struct's size, and its name is the caller's to
  // free.
  EXPECT_EQ(sizeof info, info.size);
  EXPECT_EQ(std::u16string(u"Unimplemented import/export expert"), std::u16string(info.name));
  EXPECT_TRUE(info.classId == MakeGuid("{5ACC6327-A747-4670-B98B-46D6EC31DED7}"));
  EXPECT_TRUE(info.provider == kProviderGuid);
  EXPECT_EQ(1u, info.word44);
  dk::com::SysFreeString(info.name);

  std::uint32_t a = 9, b = 9;
  // A null second pointer gives E_POINTER; otherwise both values, preset to 9, are set to 0.
  EXPECT_EQ(E_POINTER, provider->Provider12(&a, nullptr, 0));
  EXPECT_EQ(S_OK, provider->Provider12(&a, &b, 0));
  EXPECT_EQ(0u, a + b);
  EXPECT_EQ(E_NOTIMPL, provider->Provider19());
  BSTR name = nullptr;
  EXPECT_EQ(E_FAIL, provider->GetNameOf(&kFolderClass, &name));
  // The module value set here is what GetModuleValue returns.
  EXPECT_EQ(S_OK, provider->SetModuleValue(77));
  std::uint32_t value = 0;
  EXPECT_EQ(S_OK, provider->GetModuleValue(&value));
  EXPECT_EQ(77u, value);
}

TEST(ProviderCaches, StringTableIsFilledOnceUnderConcurrentFirstUse) {
  // Twenty rounds, each with a new provider and four threads reading string 2 at once; the counter
  // must rise by exactly one per round, so the table is filled once per instance.
  for (int round = 0; round < 20; ++round) {
    CKVComObject<testprovider::TestProvider>* provider = nullptr;
    ASSERT_EQ(S_OK, CKVComObject<testprovider::TestProvider>::CreateInstance(&provider));
    CkvComPtr<IpzProvider3> hold(provider);
    int before = testprovider::TestProvider::stringTableFills.load();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        kv::hbq::WString text;
        provider->loadString(text, 2);
        if (std::u16string(text.c_str()) != u"Remove") ++wrong;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(before + 1, testprovider::TestProvider::stringTableFills.load());
    kv::hbq::WString missing(u"x");
    // An unknown id empties the string passed in, even one that held text.
    provider->loadString(missing, 99);
    EXPECT_TRUE(missing.empty());
  }
}

// The registry of this program's own copy of the framework, driven step by step.
class DefaultSlot : public ::testing::Test {
 protected:
  using Provider = CKVComObject<testprovider::TestProvider>;

  // CreateInstance followed by AddRef leaves the caller holding one reference, which each test
  // releases itself.
  static Provider* Make() {
    Provider* provider = nullptr;
    EXPECT_EQ(S_OK, Provider::CreateInstance(&provider));
    provider->AddRef();
    return provider;
  }
};

TEST_F(DefaultSlot, AFinalReleaseClearsTheSlotOnlyWhileItNamesThatInstance) {
  Provider* older = Make();
  EXPECT_EQ(older, CpzProvider::findProvider());
  Provider* newer = Make();  // construction takes the slot over
  EXPECT_EQ(newer, CpzProvider::findProvider());
  // Releasing the older instance leaves the slot alone because it names the newer one; the newer
  // one's final release clears it.
  older->Release();
  EXPECT_EQ(newer, CpzProvider::findProvider());
  newer->Release();
  EXPECT_EQ(nullptr, CpzProvider::findProvider());
}

TEST_F(DefaultSlot, ALookupRacingTheFinalReleaseGetsANewProvider) {
  Provider* dying = Make();
  std::thread releaser;
  {
    // With the lock held here, the final release on the other thread stops inside its
    // lock-protected step: the count is 0 but the slot still names the provider.
    Toolyard::CkvLockHolder hold(ProviderLock());
    releaser = std::thread([dying] { dying->Release(); });
    while (dying->refCount() != 0) std::this_thread::yield();
    EXPECT_EQ(dying, CpzProvider::findProvider());
    void* out = nullptr;
    // A lookup that finds a provider with count 0 must build a new one rather than revive it.
    ASSERT_EQ(S_OK, CpzProvider::getProvider<testprovider::TestProvider>(0, &out));
    EXPECT_NE(static_cast<void*>(static_cast<IpzProvider3*>(dying)), out);
    auto* fresh = static_cast<IUnknown*>(out);
    CkvComPtr<IpzProvider3> freshProvider = As<IpzProvider3>(fresh, IID_IpzProvider3);
    // Two references: the one getProvider handed out and the one the query added.
    EXPECT_EQ(2, static_cast<Provider*>(freshProvider.get())->refCount());
    freshProvider = CkvComPtr<IpzProvider3>();
    fresh->Release();
  }
  releaser.join();
  // Once the lock is released the stalled release finishes, and with the fresh provider already
  // gone the slot is empty.
  EXPECT_EQ(nullptr, CpzProvider::findProvider());
}

TEST_F(DefaultSlot, MenuEntriesWithoutAProviderUseTheDefaultOneCounted) {
  Provider* provider = Make();
  CpzMenuEntry entry;
  entry.iconId = 7;  // in the provider's own icon table
  entry.textId = 1;
  int counter = 0;
  PzMenuItemRecord record;
  // A null provider makes the record builder use the default one: its icon 7 and text 1 come from
  // its tables.
  ASSERT_TRUE(BuildMenuItemRecord(0, entry, &counter, nullptr, &record));
  EXPECT_EQ(testprovider::kOwnIcon, record.icon);
  EXPECT_EQ(std::u16string(u"Rename"), std::u16string(record.text));
  // The builder gives back any reference it took, so the count is still the test's one.
  EXPECT_EQ(1, provider->refCount());
  FreeMenuItemRecord(&record);
  provider->Release();
  // Without any provider the entry still gets its mask, with no icon.
  ASSERT_TRUE(BuildMenuItemRecord(0, entry, &counter, nullptr, &record));
  EXPECT_EQ(nullptr, record.icon);
  EXPECT_EQ(0x5Eu, record.mask);
  FreeMenuItemRecord(&record);
}

// Native form of the explorer's libraries: which are asked, in which order, by language.
TEST(ExplorerResources, LibraryOrderByLanguage) {
  // Static because the fake functions are lambdas without captures; they record each library name
  // asked for and find it among the present ones.
  static std::vector<std::string> asked;
  static std::vector<std::string> present;
  ResourceCalls fake{
      [](const char* name) -> void* {
        asked.push_back(name);
        for (const std::string& p : present) {
          if (p == name) return const_cast<std::string*>(&p);
        }
        return nullptr;
      },
      [](void* library, std::uint32_t id) {
        const std::string& name = *static_cast<std::string*>(library);
        // String 4 exists only in PzPraxo.dll; any other present library returns its own name as
        // the text.
        if (id == 4 && name != "PzPraxo.dll") return kv::hbq::WString();
        return kv::hbq::WString(name.c_str());
      },
      [](void*, std::uint32_t) -> HICON { return nullptr; }};
  static std::uint16_t language;
  DesktopCalls calls = Desktop();
  calls.userPrimaryLanguage = [] { return language; };
  DesktopCalls savedDesktop = SetDesktopCalls(calls);
  ResourceCalls savedResources = SetResourceCalls(fake);
  struct Case {
    std::uint16_t language;
    std::vector<std::string> present;
    std::uint32_t id;
    std::vector<std::string> asked;
    const char* text;
  } cases[] = {
      {0x07, {"KvPraxoResDeu.dll", "KvPraxoRes.dll", "PzPraxo.dll"}, 3, {"KvPraxoResDeu.dll"},
       "KvPraxoResDeu.dll"},
      {0x07, {"KvPraxoRes.dll", "PzPraxo.dll"}, 3, {"KvPraxoResDeu.dll", "KvPraxoRes.dll"},
       "KvPraxoRes.dll"},
      {0x09, {"PzPraxo.dll"}, 3, {"KvPraxoRes.dll", "PzPraxo.dll"}, "PzPraxo.dll"},
      {0x11, {"KvPraxoResJpn.dll", "PzPraxo.dll"}, 4, {"KvPraxoResJpn.dll", "PzPraxo.dll"},
       "PzPraxo.dll"},
      {0x0C, {}, 3, {"KvPraxoResFra.dll", "KvPraxoRes.dll", "PzPraxo.dll"}, ""},
  };
  for (const Case& c : cases) {
    language = c.language;
    present = c.present;
    asked.clear();
    kv::hbq::WString text = LoadExplorerString(c.id);
    EXPECT_EQ(c.asked, asked);
    // Emptiness must agree with the expected text, and then the text itself must match.
    EXPECT_EQ(kv::hbq::WString(c.text).c_str() == std::u16string(), text.empty());
    EXPECT_EQ(std::u16string(kv::hbq::WString(c.text).c_str()), std::u16string(text.c_str()));
  }
  // Puts the real resource and desktop calls back so later tests are unaffected.
  SetResourceCalls(savedResources);
  SetDesktopCalls(savedDesktop);
}

}  // namespace
}  // namespace explorer
