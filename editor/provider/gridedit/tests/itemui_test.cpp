// Gridedit's item UIs in process: popup records, commands and their handlers, ready flags,
// command states reported to the explorer.
#include <gtest/gtest.h>

#include "gridedit/gridedit.h"
#include "gridedit/secondaryitems.h"
#include "hoststandins.h"

namespace gridedit_test {
namespace {

using pz::IpzItemUI5;

const GUID kOtherCommand = dk::com::MakeGuid("{11111111-2222-3333-4444-555555555555}");

// An item UI of each class, bound to a host object whose project item the test keeps.
class ItemUITest : public HostedProviderTest {
 protected:
  // The base teardown runs first, finishing the editor's pending requests and terminating the
  // provider; only then are the two bound objects released from their creation count, so they
  // outlive every reference the provider took to them.
  void TearDown() override {
    HostedProviderTest::TearDown();
    bound->release();
    unbound->release();
  }

  // The secondary item UI for a moniker of the class, bound to a host object.
  CkvComPtr<IpzItemUI5> itemUI(const GUID& itemClass, BoundItem* to) {
    // Item number 9 matches projectItem's number and the number the explorer reports later;
    // "Library" is the item name those reports carry.
    CKVIM moniker = MakeMoniker(u"Library", kProviderId, 9, itemClass);
    IUnknown* out = nullptr;
    // The host object is passed as the bound object; when creation fails, out stays null and an
    // empty pointer is returned, which each caller checks with ASSERT_TRUE or by using it.
    EXPECT_EQ(S_OK, provider->CreateSecondaryItemUI(&moniker, static_cast<IUnknown*>(to), 0,
                                                    nullptr, &out));
    explorer::FreeMoniker(&moniker);
    CkvComPtr<IpzItemUI5> item;
    if (out) {
      // The result is held as IpzItemUI5, and the raw reference from creation is released so that
      // only the returned pointer keeps the item UI.
      out->QueryInterface(pz::IID_IpzItemUI5, item.ReceiveVoid());
      out->Release();
    }
    return item;
  }

  // Returns whether kCommandEnabled comes back in the flags. The 0x10 bit is preset and must still
  // be set afterwards, so QueryStatus must add to the caller's flags, not overwrite them. expected
  // lets callers check commands that answer S_FALSE.
  static bool enabled(IpzItemUI5* item, const GUID& command, std::uint32_t number = 0,
                      HRESULT expected = S_OK) {
    CpzCommandStatus status{};
    status.command = command;
    status.number = number;
    status.flags = 0x10;
    EXPECT_EQ(expected, item->QueryStatus(&status));
    EXPECT_EQ(0x10u, status.flags & 0x10u);
    return (status.flags & pz::kCommandEnabled) != 0;
  }

  // The menu starts with one count; its records are copied out before it is released, so the
  // returned list stays valid once the menu is gone.
  static std::vector<explorer::RecordedItem> popup(IpzItemUI5* item) {
    auto* menu = new RecordingMenu;
    EXPECT_EQ(S_OK, item->BuildPopupMenu(0, static_cast<pz::IpzMenuTarget*>(menu)));
    std::vector<explorer::RecordedItem> items = menu->items;
    menu->items.clear();
    menu->release();
    return items;
  }

  // Held by the test alone, its count() is 1; each open request adds one until the editor finishes
  // it.
  TestItem projectItem{9};
  BoundItem* bound = new BoundItem(&projectItem);
  // Its GetProjectItem yields null, for the cases where an item UI has no project item to act on.
  BoundItem* unbound = new BoundItem(nullptr);
};

// Each popup as the menu receives it: a separator, then the command records.
TEST_F(ItemUITest, PopupRecords) {
  struct Record {
    GUID command;
    const char16_t* text;
    std::uint32_t extra2;
  };
  // Each command's extra2 is its place in its table plus 60000, from 60001 for the first entry.
  const std::vector<Record> kVariable = {{kVariableEditCommand, u"Edit Variables...", 60001}};
  const std::vector<Record> kLibrary = {
      {kLibraryEditCommand, u"Edit Variables...", 60001},
      {kCreateVariablesCommand, u"Create Variables...", 60002},
      {kCreateBoundVariablesCommand, u"Create Bound Variables...", 60003},
      {kExportVariablesCommand, u"Export Variables...", 60004},
      {kImportVariablesCommand, u"Import Variables...", 60005},
  };
  // featurePacks drives the editor's logging or real-time answer and canModify answers the
  // library's kCanModifyLibrary program. A variable shows its edit entry whatever canModify says;
  // a library shows its five entries only when it may be modified and otherwise just the
  // separator; without feature packs neither shows anything.
  struct Case {
    GUID itemClass;
    bool featurePacks;
    bool canModify;
    bool separator;
    const std::vector<Record>* records;
  } const kCases[] = {
      {kSharedVariableClass, true, false, true, &kVariable},
      {kSharedVariableClass, false, true, false, nullptr},
      {kProjectLibraryClass, true, true, true, &kLibrary},
      {kProjectLibraryClass, true, false, true, nullptr},
      {kProjectLibraryClass, false, true, false, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.featurePacks << c.canModify);
    editor.featurePacks = c.featurePacks;
    editor.programAnswers[ItemProgram::kCanModifyLibrary] = c.canModify;
    std::vector<explorer::RecordedItem> items = popup(itemUI(c.itemClass, bound).get());
    std::size_t commands = c.records ? c.records->size() : 0;
    // For example, a modifiable library gives 1 separator plus 5 commands, 6 records.
    ASSERT_EQ((c.separator ? 1u : 0u) + commands, items.size());
    if (!c.separator) continue;
    const pz::PzMenuItemRecord& separator = items[0].record;
    EXPECT_EQ(1u, separator.kind);
    EXPECT_EQ(0x4Cu, separator.mask);  // state, kind, position: no command, text or words
    EXPECT_EQ(0, separator.position);
    for (std::size_t i = 0; i < commands; ++i) {
      const Record& expected = (*c.records)[i];
      const explorer::RecordedItem& item = items[i + 1];
      EXPECT_EQ(expected.command, item.record.command) << i;
      EXPECT_EQ(0u, item.record.commandNumber);
      EXPECT_EQ(std::u16string(expected.text), item.text);
      // Every entry's status text is the edit text, because each entry gives status-text id 0.
      EXPECT_EQ(u"Edit Variables...", item.statusText);  // status-text id 0 for every entry
      EXPECT_EQ(0u, item.record.kind);
      EXPECT_EQ(pz::kCommandEnabled, item.record.state);
      // The separator takes position 0, so command i sits at i + 1.
      EXPECT_EQ(static_cast<std::int32_t>(i + 1), item.record.position);
      EXPECT_EQ(3u, item.record.extra1);
      EXPECT_EQ(expected.extra2, item.record.extra2);
      EXPECT_EQ(pz::kMenuCommand | pz::kMenuText | pz::kMenuState | pz::kMenuKind |
                    pz::kMenuIcon | pz::kMenuPosition | pz::kMenuStatusText | pz::kMenuExtra,
                item.record.mask);
    }
  }
  // The library's check ran on its project item.
  ASSERT_FALSE(editor.programs.empty());
  // The modify check was asked about the project item obtained through the bound object, not about
  // the bound object itself.
  EXPECT_EQ(&projectItem, editor.programs.back().second);
}

TEST_F(ItemUITest, EditOpensTheEditorOnTheItemAndDisablesUntilDone) {
  for (const auto& [itemClass, command] :
       {std::pair{kSharedVariableClass, kVariableEditCommand},
        std::pair{kProjectLibraryClass, kLibraryEditCommand}}) {
    CkvComPtr<IpzItemUI5> item = itemUI(itemClass, bound);
    ASSERT_TRUE(item);
    EXPECT_TRUE(enabled(item.get(), command));
    ASSERT_EQ(S_OK, item->Execute(CpzCommandId{command, 0}));
    ASSERT_EQ(1u, editor.pending.size());
    const OpenRequest& request = editor.pending[0];
    EXPECT_EQ(nullptr, request.requester);  // an item UI asks for the Loomhost as no one
    EXPECT_EQ(provider.get(), request.provider);
    EXPECT_EQ(std::vector<IdkProjectItem*>{&projectItem}, request.items);
    // Two counts: the test's own and the one the request's items carry until the editor releases
    // them.
    EXPECT_EQ(2u, projectItem.count());
    // The pending request's ready flag is still false, so the command stays disabled.
    EXPECT_FALSE(enabled(item.get(), command));
    // The editor holds the item UI that owns the flag: it outlives the explorer's reference.
    item = {};
    IUnknown* owner = editor.pending[0].owner;
    // AddRef answering 2 means one reference remained after the explorer's was dropped: the one
    // openEditor took for the request.
    EXPECT_EQ(2u, owner->AddRef());
    owner->Release();
    editor.finishFirst();
    // finishFirst released the request's item, so only the test's count is left.
    EXPECT_EQ(1u, projectItem.count());
  }
  // While the editor is busy every command is disabled.
  CkvComPtr<IpzItemUI5> library = itemUI(kProjectLibraryClass, bound);
  editor.busy = true;
  for (const ItemCommand& command : GDELibSecondaryItem::menuCommands()) {
    EXPECT_FALSE(enabled(library.get(), command.command));
  }
  editor.busy = false;
  for (const ItemCommand& command : GDELibSecondaryItem::menuCommands()) {
    EXPECT_TRUE(enabled(library.get(), command.command));
  }
  // A library's request under way disables all five.
  library->Execute(CpzCommandId{kLibraryEditCommand, 0});
  for (const ItemCommand& command : GDELibSecondaryItem::menuCommands()) {
    EXPECT_FALSE(enabled(library.get(), command.command));
  }
  editor.finishAll();
  EXPECT_TRUE(enabled(library.get(), kImportVariablesCommand));
}

TEST_F(ItemUITest, NoWindowAndNoProjectItem) {
  CkvComPtr<IpzItemUI5> item = itemUI(kSharedVariableClass, bound);
  // With no window the recording editor releases the items and answers false, so the call is
  // counted but nothing stays pending.
  editor.windows = false;
  EXPECT_EQ(S_OK, item->Execute(CpzCommandId{kVariableEditCommand, 0}));
  EXPECT_EQ(1, editor.openCalls);
  // The refused request leaves the command enabled and the item count back at 1.
  EXPECT_TRUE(enabled(item.get(), kVariableEditCommand));
  EXPECT_EQ(1u, projectItem.count());

  // An item whose bound object gives no project item opens no window at all.
  editor.windows = true;
  // The unbound object gives no project item, so the provider never calls openEditor and openCalls
  // stays at 1.
  CkvComPtr<IpzItemUI5> orphan = itemUI(kSharedVariableClass, unbound);
  EXPECT_EQ(S_OK, orphan->Execute(CpzCommandId{kVariableEditCommand, 0}));
  EXPECT_EQ(1, editor.openCalls);
  EXPECT_TRUE(enabled(orphan.get(), kVariableEditCommand));
  // Nor does a library's program command, whose program then is not run either.
  CkvComPtr<IpzItemUI5> library = itemUI(kProjectLibraryClass, unbound);
  EXPECT_EQ(S_OK, library->Execute(CpzCommandId{kCreateVariablesCommand, 0}));
  EXPECT_EQ(1, editor.openCalls);
  EXPECT_TRUE(editor.programs.empty());
}

TEST_F(ItemUITest, LibraryProgramsAndTheEditorAfterThem) {
  // answer is what the program returns and opens says whether the editor must then be opened.
  // Create, create-bound and import open the editor only when their program answers false; export
  // never opens it.
  struct Case {
    GUID command;
    ItemProgram program;
    bool answer;
    bool opens;
  } const kCases[] = {
      {kCreateVariablesCommand, ItemProgram::kCreateVariables, false, true},
      {kCreateVariablesCommand, ItemProgram::kCreateVariables, true, false},
      {kCreateBoundVariablesCommand, ItemProgram::kCreateBoundVariables, false, true},
      {kCreateBoundVariablesCommand, ItemProgram::kCreateBoundVariables, true, false},
      {kImportVariablesCommand, ItemProgram::kImportVariables, false, true},
      {kImportVariablesCommand, ItemProgram::kImportVariables, true, false},
      {kExportVariablesCommand, ItemProgram::kExportVariables, false, false},
      {kExportVariablesCommand, ItemProgram::kExportVariables, true, false},
  };
  CkvComPtr<IpzItemUI5> library = itemUI(kProjectLibraryClass, bound);
  for (const Case& c : kCases) {
    // Programs are cleared and pending requests finished at the end of each case, so every case
    // starts with none of either.
    editor.programs.clear();
    editor.programAnswers[c.program] = c.answer;
    int before = editor.openCalls;
    ASSERT_EQ(S_OK, library->Execute(CpzCommandId{c.command, 0}));
    ASSERT_EQ(1u, editor.programs.size());
    EXPECT_EQ(c.program, editor.programs[0].first);
    EXPECT_EQ(&projectItem, editor.programs[0].second);
    EXPECT_EQ(c.opens ? before + 1 : before, editor.openCalls);
    editor.finishAll();
  }
  // Every request opened in the loop has released its item, leaving only the test's count.
  EXPECT_EQ(1u, projectItem.count());
}

TEST_F(ItemUITest, CommandsOutsideTheTablesAreNotHandled) {
  CkvComPtr<IpzItemUI5> variable = itemUI(kSharedVariableClass, bound);
  CkvComPtr<IpzItemUI5> library = itemUI(kProjectLibraryClass, bound);
  // Each case names a command missing from that item UI's table, or a listed command with a
  // nonzero number; Execute and QueryStatus must both answer S_FALSE, and neither the editor nor
  // any program is reached.
  struct Case {
    IpzItemUI5* item;
    GUID command;
    std::uint32_t number;
  } const kCases[] = {
      {variable.get(), kVariableEditCommand, 1},
      {variable.get(), kLibraryEditCommand, 0},  // the library's command on a variable
      {library.get(), kVariableEditCommand, 0},
      {library.get(), kImportVariablesCommand, 2},
      {library.get(), kOtherCommand, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(pz::S_FALSE, c.item->Execute(CpzCommandId{c.command, c.number}));
    EXPECT_FALSE(enabled(c.item, c.command, c.number, pz::S_FALSE));
  }
  EXPECT_EQ(0, editor.openCalls);
  EXPECT_TRUE(editor.programs.empty());
}

TEST_F(ItemUITest, CommandStatesPerItemReportedToTheExplorer) {
  CkvComPtr<IpzItemUI5> library = itemUI(kProjectLibraryClass, bound);
  // A second item UI on the same moniker, to show that command states are kept per item UI.
  CkvComPtr<IpzItemUI5> other = itemUI(kProjectLibraryClass, bound);
  CkvComPtr<pz::IpzCommand2> commands, otherCommands;
  ASSERT_EQ(S_OK, library->QueryInterface(pz::IID_IpzCommand2, commands.ReceiveVoid()));
  other->QueryInterface(pz::IID_IpzCommand2, otherCommands.ReceiveVoid());

  for (const ItemCommand& command : GDELibSecondaryItem::menuCommands()) {
    std::uint32_t state = 99;
    EXPECT_EQ(S_OK, commands->GetCommandState(CpzCommandId{command.command, 0}, &state));
    EXPECT_EQ(pz::kCommandEnabled, state);
  }
  std::uint32_t old = 99;
  // The old state handed back is the default every command starts with.
  EXPECT_EQ(S_OK, commands->SetCommandState(CpzCommandId{kExportVariablesCommand, 0}, 7, &old));
  EXPECT_EQ(2u, old);
  std::uint32_t state = 0;
  commands->GetCommandState(CpzCommandId{kExportVariablesCommand, 0}, &state);
  EXPECT_EQ(7u, state);
  otherCommands->GetCommandState(CpzCommandId{kExportVariablesCommand, 0}, &state);
  // Setting the state on one item UI left the other item UI's state at the default.
  EXPECT_EQ(2u, state);  // each item UI keeps its own words

  // Only the set was reported to the host, with the moniker's item name and number and the new
  // value.
  std::vector<explorer::StateReport> reports = host->reports();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(kExportVariablesCommand, reports[0].command.command);
  EXPECT_EQ(u"Library", reports[0].itemName);
  EXPECT_EQ(9, reports[0].itemNumber);
  EXPECT_EQ(7u, reports[0].value);

  // Commands the item does not have: the framework's answer, nothing reported.
  state = 99;
  old = 99;
  // A command the item UI lacks answers S_FALSE, zeroes the out value and adds no report.
  EXPECT_EQ(pz::S_FALSE, commands->GetCommandState(CpzCommandId{kVariableEditCommand, 0}, &state));
  EXPECT_EQ(0u, state);
  EXPECT_EQ(pz::S_FALSE,
            commands->SetCommandState(CpzCommandId{kExportVariablesCommand, 1}, 5, &old));
  EXPECT_EQ(0u, old);
  EXPECT_EQ(1u, host->reports().size());
}

}  // namespace
}  // namespace gridedit_test
