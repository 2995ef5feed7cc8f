// Gridedit's provider in process, with a recording editor behind the seam: ids, item classes,
// texts, the batch entry and command, ready flags, and attach and detach of projects.
#include <gtest/gtest.h>

#include "gridedit/gridedit.h"
#include "gridedit/hostitems.h"
#include "hoststandins.h"
#include "provider/moniker.h"
#include "provider/taskmemory.h"

namespace gridedit_test {
namespace {

using explorer::HostSelection;

// A class id the provider does not know; the tests also use it as another provider's id and as an
// unknown command.
const GUID kOtherClass = dk::com::MakeGuid("{11111111-2222-3333-4444-555555555555}");

class ProviderTest : public HostedProviderTest {
 protected:
  // A selection of monikers of the given classes; the i-th has item number i + 1.
  CkvComPtr<pz::IEnumKVIM> selectionOf(std::vector<GUID> classes) {
    // E.g. two classes give monikers numbered 1 and 2; the site's item table is keyed by these
    // numbers.
    std::vector<CKVIM> monikers;
    for (std::size_t i = 0; i < classes.size(); ++i) {
      monikers.push_back(MakeMoniker(u"item", kProviderId, static_cast<std::int32_t>(i + 1),
                                     classes[i]));
    }
    // Adopt takes over the new selection's initial reference.
    return CkvComPtr<pz::IEnumKVIM>::Adopt(new HostSelection(std::move(monikers)));
  }

  bool batchEnabled() {
    CpzCommandStatus status{};
    status.command = kBatchEditCommand;
    // The 0x10 bit is set beforehand so the check after the call shows QueryBatchStatus keeps bits
    // other than enabled.
    status.flags = 0x10;
    auto* batch = static_cast<pz::IpzBatchCommand*>(gridedit);
    EXPECT_EQ(S_OK, batch->QueryBatchStatus(&status, nullptr));
    EXPECT_EQ(0x10u, status.flags & 0x10u);  // no other bit is touched
    return (status.flags & pz::kCommandEnabled) != 0;
  }
};

TEST_F(ProviderTest, NamesItselfAndItsThreeItemClassesInOrder) {
  pz::PzProviderInfo info{};
  ASSERT_EQ(S_OK, provider->GetProviderInfo(&info));
  EXPECT_EQ(kProviderId, info.provider);
  // The id is checked against both the constant and its literal text, so a changed constant does
  // not pass unnoticed.
  EXPECT_EQ(dk::com::MakeGuid("{09B3C222-B1C1-452C-A71B-1E3CF589623D}"), info.provider);

  GUID* classes = nullptr;
  std::uint32_t count = 0;
  ASSERT_EQ(S_OK, provider->GetItemClasses(&classes, &count));
  ASSERT_EQ(3u, count);
  EXPECT_EQ(kGenericClass, classes[0]);
  EXPECT_EQ(kSharedVariableClass, classes[1]);
  EXPECT_EQ(kProjectLibraryClass, classes[2]);
  // The class array is task memory that the caller must free.
  pz::PlainTaskMemFree(classes);

  for (const GUID& itemClass : {kGenericClass, kSharedVariableClass, kProjectLibraryClass}) {
    pz::BSTR name = nullptr;
    // No class has a name: E_FAIL, and name is left null.
    EXPECT_EQ(pz::E_FAIL, provider->GetNameOf(&itemClass, &name));
    EXPECT_EQ(nullptr, name);
  }
  pz::PzCommandDescriptorRecord* records = nullptr;
  // The provider has no command descriptors, answering S_FALSE.
  EXPECT_EQ(pz::S_FALSE, provider->GetCommandDescriptors(&records, &count));

  // The provider also answers the project window's provider interface, with one identity.
  CkvComPtr<IdkProjectProvider> projects;
  ASSERT_EQ(S_OK, provider->QueryInterface(IID_IdkProjectProvider, projects.ReceiveVoid()));
  CkvComPtr<IUnknown> a, b;
  projects->QueryInterface(dk::com::IID_IUnknown, a.ReceiveVoid());
  provider->QueryInterface(dk::com::IID_IUnknown, b.ReceiveVoid());
  // Both interfaces must give the same IUnknown pointer, as COM identity requires.
  EXPECT_EQ(a.get(), b.get());
  // The reserved slots accept any arguments and answer S_OK.
  EXPECT_EQ(S_OK, projects->Reserved5(1));
  EXPECT_EQ(S_OK, projects->Reserved7(1));
  EXPECT_EQ(S_OK, projects->Reserved8(1, 2));
}

TEST_F(ProviderTest, CommandTextsByTextId) {
  const std::pair<std::uint32_t, const char16_t*> kTexts[] = {
      {0, u"Edit Variables..."},         {1, u"Create Variables..."},
      {2, u"Create Bound Variables..."}, {3, u"Export Variables..."},
      {4, u"Import Variables..."},
  };
  // Ids 0 to 4 are the text ids that menuCommands gives, so loadString(3) must yield the export
  // text.
  for (const auto& [id, text] : kTexts) {
    kv::hbq::WString loaded;
    gridedit->loadString(loaded, id);
    EXPECT_EQ(std::u16string(text), std::u16string(loaded.c_str())) << id;
  }
}

TEST_F(ProviderTest, ItemUIsByClass) {
  TestItem item(1);
  // The test holds the bound item's initial reference and releases it after the loop.
  BoundItem* bound = new BoundItem(&item);
  struct Case {
    GUID itemClass;
    bool primary, secondary;
  } const kCases[] = {
      {kGenericClass, true, false},
      {kSharedVariableClass, false, true},
      {kProjectLibraryClass, false, true},
      {kOtherClass, false, false},
  };
  for (const Case& c : kCases) {
    CKVIM moniker = MakeMoniker(u"x", kProviderId, 1, c.itemClass);
    IUnknown* out = nullptr;
    // Only the generic class has a primary item UI; the item UI made is released at once so counts
    // stay even.
    EXPECT_EQ(c.primary ? S_OK : pz::S_FALSE, provider->CreateItemUI(&moniker, nullptr, &out));
    if (out) out->Release();
    out = nullptr;
    EXPECT_EQ(c.secondary ? S_OK : pz::S_FALSE,
              provider->CreateSecondaryItemUI(&moniker, static_cast<IUnknown*>(bound), 0,
                                              nullptr, &out));
    if (out) out->Release();
    out = nullptr;
    // Each class has one item UI at most.
    EXPECT_EQ(pz::S_FALSE, provider->CreateSecondaryItemUI(&moniker, static_cast<IUnknown*>(bound),
                                                           1, nullptr, &out));
    explorer::FreeMoniker(&moniker);
  }
  // The generic class is Gridedit's own: a moniker of another provider gets none.
  CKVIM foreign = MakeMoniker(u"x", kOtherClass, 1, kGenericClass);
  IUnknown* out = nullptr;
  // The generic class only counts with Gridedit's own provider id, so this moniker gets no item
  // UI.
  EXPECT_EQ(pz::S_FALSE, provider->CreateItemUI(&foreign, nullptr, &out));
  explorer::FreeMoniker(&foreign);
  bound->release();
}

TEST_F(ProviderTest, BatchEntryOnlyForVariablesAndLibrariesWithAFeaturePack) {
  struct Case {
    std::vector<GUID> classes;
    bool featurePacks;
    bool entry;
  } const kCases[] = {
      {{kSharedVariableClass, kProjectLibraryClass, kSharedVariableClass}, true, true},
      {{kProjectLibraryClass}, true, true},
      {{}, true, true},  // nothing selected is of another class
      {{kSharedVariableClass, kOtherClass}, true, false},
      {{kGenericClass}, true, false},
      {{kSharedVariableClass}, false, false},
  };
  for (const Case& c : kCases) {
    editor.featurePacks = c.featurePacks;
    auto* menu = new RecordingMenu;
    CkvComPtr<pz::IEnumKVIM> selection = selectionOf(c.classes);
    auto* popup = static_cast<pz::IpzBatchPopupMenu*>(gridedit);
    EXPECT_EQ(S_OK, popup->BuildBatchPopupMenu(0, static_cast<pz::IpzMenuTarget*>(menu),
                                               selection.get()));
    ASSERT_EQ(c.entry ? 1u : 0u, menu->items.size()) << c.classes.size();
    if (c.entry) {
      const explorer::RecordedItem& entry = menu->items[0];
      // The record's mask, number, state and kind are fixed values for the single batch entry.
      EXPECT_EQ(0x8Eu, entry.record.mask);
      EXPECT_EQ(kBatchEditCommand, entry.record.command);
      EXPECT_EQ(0u, entry.record.commandNumber);
      EXPECT_EQ(pz::kCommandEnabled, entry.record.state);
      EXPECT_EQ(0u, entry.record.kind);
      EXPECT_EQ(u"Edit Variables...", entry.text);
      EXPECT_EQ(u"Edit Variables...", entry.statusText);
      // The entry's own selection holds the kept monikers.
      ASSERT_NE(nullptr, entry.selection);
      std::uint32_t count = 0;
      pz::ScopedMoniker moniker;
      std::uint32_t fetched = 0;
      while (entry.selection->Next(1, moniker.get(), &fetched) == S_OK && fetched == 1) ++count;
      EXPECT_EQ(c.classes.size(), count);
    }
    menu->release();
  }
  // A null menu target is rejected with E_POINTER before the selection is looked at.
  EXPECT_EQ(pz::E_POINTER, static_cast<pz::IpzBatchPopupMenu*>(gridedit)->BuildBatchPopupMenu(
                               0, nullptr, nullptr));
}

TEST_F(ProviderTest, EditVariablesOpensTheEditorOnTheResolvedItems) {
  TestItem one(1), three(3);
  // Selection numbers 1, 2 and 3 meet a site that resolves only 1 and 3, so the request must carry
  // two items in selection order.
  site->items = {{1, &one}, {3, &three}};  // item 2 does not resolve
  CkvComPtr<pz::IEnumKVIM> selection =
      selectionOf({kSharedVariableClass, kSharedVariableClass, kProjectLibraryClass});
  auto* batch = static_cast<pz::IpzBatchCommand*>(gridedit);
  EXPECT_TRUE(batchEnabled());
  // The count before execution is kept to measure the reference the editor takes.
  std::uint32_t providerCount = gridedit->refCount();

  ASSERT_EQ(S_OK, batch->ExecuteBatch(CpzCommandId{kBatchEditCommand, 0}, selection.get()));
  ASSERT_EQ(1u, editor.pending.size());
  const OpenRequest& request = editor.pending[0];
  // The request names the provider and, as requester, an object with the provider's identity.
  EXPECT_EQ(provider.get(), request.provider);
  ASSERT_NE(nullptr, request.requester);
  {
    CkvComPtr<IUnknown> identity, requester;
    provider->QueryInterface(dk::com::IID_IUnknown, identity.ReceiveVoid());
    request.requester->QueryInterface(dk::com::IID_IUnknown, requester.ReceiveVoid());
    EXPECT_EQ(identity.get(), requester.get());
  }
  ASSERT_EQ(2u, request.items.size());
  EXPECT_EQ(&one, request.items[0]);
  EXPECT_EQ(&three, request.items[1]);
  // Two references: the test's own and the one the request carries.
  EXPECT_EQ(2u, one.count());  // the request holds its own reference
  // The editor holds the provider, which owns the flag, while the request is under way.
  EXPECT_EQ(providerCount + 1, static_cast<std::uint32_t>(gridedit->refCount()));
  // The flag is cleared during the request, which also disables the batch command.
  EXPECT_FALSE(gridedit->ready());
  EXPECT_FALSE(batchEnabled());

  // Finishing the request sets the flag and drops its references, so the counts return to their
  // values before execution.
  editor.finishFirst();
  EXPECT_TRUE(gridedit->ready());
  EXPECT_TRUE(batchEnabled());
  EXPECT_EQ(1u, one.count());
  EXPECT_EQ(providerCount, static_cast<std::uint32_t>(gridedit->refCount()));
}

TEST_F(ProviderTest, BatchCommandWithoutAWindowOrWhileBusy) {
  TestItem one(1);
  site->items = {{1, &one}};
  auto* batch = static_cast<pz::IpzBatchCommand*>(gridedit);
  CkvComPtr<pz::IEnumKVIM> selection = selectionOf({kSharedVariableClass});

  editor.windows = false;  // no Loomhost, or the editor is busy
  // The batch command still answers S_OK when the editor makes no window; the flag is restored and
  // the items released.
  EXPECT_EQ(S_OK, batch->ExecuteBatch(CpzCommandId{kBatchEditCommand, 0}, selection.get()));
  EXPECT_EQ(1, editor.openCalls);
  EXPECT_TRUE(gridedit->ready());
  EXPECT_EQ(1u, one.count());  // items released when no window is made

  editor.busy = true;
  // A busy editor disables the command even while the flag is set.
  EXPECT_FALSE(batchEnabled());
  editor.busy = false;
  EXPECT_TRUE(batchEnabled());

  // No selection: nothing is asked.
  EXPECT_EQ(S_OK, batch->ExecuteBatch(CpzCommandId{kBatchEditCommand, 0}, nullptr));
  // openCalls stays 1: a null selection never reaches the editor.
  EXPECT_EQ(1, editor.openCalls);

  // Unknown commands and numbers other than 0 are not in the table.
  CpzCommandStatus status{};
  status.command = kBatchEditCommand;
  status.number = 1;
  EXPECT_EQ(pz::S_FALSE, batch->QueryBatchStatus(&status, nullptr));
  // An unmatched command answers S_FALSE and leaves the status flags at zero.
  EXPECT_EQ(0u, status.flags);
  EXPECT_EQ(pz::S_FALSE, batch->ExecuteBatch(CpzCommandId{kBatchEditCommand, 1}, selection.get()));
  // An unknown command id is refused the same way, and the editor is not asked.
  EXPECT_EQ(pz::S_FALSE, batch->ExecuteBatch(CpzCommandId{kOtherClass, 0}, selection.get()));
  EXPECT_EQ(1, editor.openCalls);
}

TEST_F(ProviderTest, EachAttachedProjectKeepsItsObserverUntilItsDetach) {
  TestItem firstItem(100), secondItem(200);
  auto* first = new TestProject(&firstItem);
  auto* second = new TestProject(&secondItem);
  CkvComPtr<IdkProjectProvider> projects;
  ASSERT_EQ(S_OK, provider->QueryInterface(IID_IdkProjectProvider, projects.ReceiveVoid()));

  EXPECT_EQ(S_OK, projects->AttachProject(first));
  // Both attach methods register one observer and take a reference on the project, so the count
  // goes from 1 to 2.
  EXPECT_EQ(S_OK, projects->AttachProject2(second));
  ASSERT_EQ(1u, first->observers.size());
  ASSERT_EQ(1u, second->observers.size());
  EXPECT_EQ(2u, first->count());  // held by the provider
  EXPECT_EQ(2u, editor.providers.size());
  EXPECT_EQ(static_cast<ProjectProvider*>(gridedit), editor.providers[0]);
  EXPECT_EQ(2u, gridedit->attachedProjects());
  EXPECT_EQ(2u, editor.providers.size());

  // Each observer forwards its project's changes to the editor, lists unchanged.
  TestItem changedItem(5), deletedItem(6);
  TestChange record, other;
  // One changed item, one deleted item and two change records; the editor must receive each list
  // as given.
  first->notify({&changedItem}, {&deletedItem}, {&record, &other});
  ASSERT_EQ(1u, editor.changed.size());
  EXPECT_EQ(std::vector<IdkProjectItem*>{&changedItem}, editor.changed[0].items);
  EXPECT_EQ(std::vector<IdkProjectItem*>{&deletedItem}, editor.changed[0].deleted);
  EXPECT_EQ((std::vector<IdkProjectItemChange*>{&record, &other}), editor.changed[0].changes);

  // Detaching the first project removes the first project's observer, not the second's.
  EXPECT_EQ(S_OK, projects->DetachProject(first));
  EXPECT_TRUE(first->observers.empty());
  EXPECT_EQ(1u, second->observers.size());
  EXPECT_EQ(1u, first->count());  // released on detach
  EXPECT_EQ(1u, editor.providers.size());
  EXPECT_EQ(std::vector<IdkProjectItem*>{&firstItem}, editor.removedProjects);

  EXPECT_EQ(S_OK, projects->DetachProject(second));
  EXPECT_TRUE(second->observers.empty());
  EXPECT_EQ(0u, gridedit->attachedProjects());
  EXPECT_TRUE(editor.providers.empty());

  // A project that is not attached is left alone.
  EXPECT_EQ(S_OK, projects->DetachProject(first));
  EXPECT_EQ(1u, first->removed.size());
  EXPECT_EQ(2u, editor.removedProjects.size());

  // Attaching the same project twice registers two observers; each detach removes one.
  projects->AttachProject(first);
  projects->AttachProject(first);
  EXPECT_EQ(2u, first->observers.size());
  projects->DetachProject(first);
  projects->DetachProject(first);
  EXPECT_TRUE(first->observers.empty());
  EXPECT_EQ(1u, first->count());
  first->release();
  second->release();
}

TEST_F(ProviderTest, ProviderDestroyedWhileAttachedLeavesTheEditorAndItsProjects) {
  // The adapter keeps plain provider pointers: one left behind would be asked for its site by
  // the next host-program run after the provider is freed. A program run on another thread
  // asks the provider while it is listed, so the provider must leave the list while whole.
  TestItem firstItem(100);
  auto* first = new TestProject(&firstItem);
  auto* second = new TestProject;  // answers no project item
  {
    CkvComPtr<IdkProjectProvider> projects;
    provider->QueryInterface(IID_IdkProjectProvider, projects.ReceiveVoid());
    projects->AttachProject(first);
    projects->AttachProject(second);
    projects->AttachProject(first);
  }
  // Three attachments, first twice, so first's count is 3: the test's own and two held by the
  // provider.
  EXPECT_EQ(3u, editor.providers.size());
  EXPECT_EQ(3u, first->count());
  // Terminate and the release of the last reference must undo all three attachments.
  provider->Terminate();
  provider = {};

  EXPECT_TRUE(editor.providers.empty());
  EXPECT_TRUE(first->observers.empty());
  EXPECT_TRUE(second->observers.empty());
  // Removals come in attach order; the project that answers no item shows up as null.
  EXPECT_EQ((std::vector<IdkProjectItem*>{&firstItem, nullptr, &firstItem}),
            editor.removedProjects);
  // The provider was whole at each of the three removals.
  EXPECT_EQ(std::vector<bool>(3, true), editor.wholeAtRemoval);
  EXPECT_EQ(1u, first->count());
  EXPECT_EQ(1u, second->count());
  first->release();
  second->release();
}

TEST(ProviderFactory, DefaultAndFurtherInstances) {
  void* first = nullptr;
  void* second = nullptr;
  void* further = nullptr;
  // A null out is refused with E_POINTER.
  EXPECT_EQ(pz::E_POINTER, pzGetProvider(0, nullptr));
  ASSERT_EQ(S_OK, pzGetProvider(0, &first));
  ASSERT_EQ(S_OK, pzGetProvider(0, &second));
  // Number 0 answers the same default instance on every call; 1 makes a new one.
  EXPECT_EQ(first, second);
  ASSERT_EQ(S_OK, pzGetProvider(1, &further));
  EXPECT_NE(first, further);
  void* again = nullptr;
  ASSERT_EQ(S_OK, pzGetProvider(0, &again));
  EXPECT_EQ(first, again);
  // Each call handed out a reference, so all four pointers are released, the default one three
  // times.
  for (void* p : {first, second, further, again}) static_cast<IUnknown*>(p)->Release();
}

TEST(HostItems, MonikersResolveThroughTheProvidersSite) {
  TestItem item(4);
  auto* site = new ServiceSite;
  site->items = {{4, &item}};
  CkvComPtr<IdkProjectServices> services;
  EXPECT_EQ(S_OK, GetProjectServices(static_cast<pz::IpzSite*>(site), services.Receive()));
  // A null site and a site without the host's services both give E_FAIL.
  EXPECT_EQ(pz::E_FAIL, GetProjectServices(nullptr, services.Receive()));
  auto* plain = new explorer::RecordingSite;  // a site without the host's services
  EXPECT_EQ(pz::E_FAIL, GetProjectServices(plain, services.Receive()));
  plain->release();

  CkvComPtr<IpzProvider3> provider = NewProvider();
  ASSERT_TRUE(provider);
  CKVIM moniker = MakeMoniker(u"v", kProviderId, 4, kSharedVariableClass);
  IdkProjectItem* resolved = nullptr;
  // No site yet.
  EXPECT_EQ(pz::E_INVALIDARG, ItemFromMoniker(&resolved, provider.get(), moniker));
  auto* host = new RecordingHost;
  provider->Initialize(static_cast<pz::IpzSite*>(site), 0, static_cast<pz::IpzHost*>(host), 0);
  EXPECT_EQ(pz::E_INVALIDARG, ItemFromMoniker(nullptr, provider.get(), moniker));
  IdkProjectItem* filled = &item;
  // A pointer that already holds an item is refused and left as it was.
  EXPECT_EQ(pz::E_INVALIDARG, ItemFromMoniker(&filled, provider.get(), moniker));
  ASSERT_EQ(S_OK, ItemFromMoniker(&resolved, provider.get(), moniker));
  EXPECT_EQ(&item, resolved);
  // The resolved item carries a reference the caller must release.
  resolved->Release();
  moniker.itemNumber = 5;
  resolved = nullptr;
  // Number 5 is not in the site's items: the host's E_FAIL comes back and resolved stays null.
  EXPECT_EQ(pz::E_FAIL, ItemFromMoniker(&resolved, provider.get(), moniker));
  EXPECT_EQ(nullptr, resolved);
  explorer::FreeMoniker(&moniker);
  provider->Terminate();
  provider = {};
  site->release();
  host->release();
  // Count 1 shows that every reference taken on the item was returned.
  EXPECT_EQ(1u, item.count());
}

}  // namespace
}  // namespace gridedit_test
