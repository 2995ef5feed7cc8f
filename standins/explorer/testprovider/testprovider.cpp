// The test provider and its item UIs.
#include "testprovider/testprovider.h"

#include <mutex>

#include "provider/enumerators.h"
#include "provider/guidtext.h"
#include "provider/menuentry.h"
#include "provider/moniker.h"
#include "provider/taskmemory.h"

namespace testprovider {

// Counts fillStringTable calls, so a test can see how often the table was filled.
std::atomic<int> TestProvider::stringTableFills{0};

namespace {

// Tells the host what happened: a command, the item it concerned (if any), and a number.
void Report(CpzProvider* provider, const GUID& command, std::uint32_t number, const CKVIM* item,
            std::uint32_t value) {
  // Does nothing when there is no provider or the provider has no host.
  if (!provider || !provider->host()) return;
  CpzCommandId id{command, number};
  provider->host()->CommandStateChanged(&id, item, value);
}

// Answers IpzItemUIAttribute besides IUnknown; the interface map ends with kEndOfMap.
class TestAttribute : public IpzItemUIAttribute, public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap() {
    static const InterfaceMapEntry map[] = {
        OffsetEntryFor<IpzItemUIAttribute, TestAttribute>(IID_IpzItemUIAttribute), kEndOfMap};
    return map;
  }
};

// Returns an empty pointer when the instance cannot be created.
CkvComPtr<IpzItemUIAttribute> MakeAttribute() {
  CKVComObject<TestAttribute>* object = nullptr;
  if (CKVComObject<TestAttribute>::CreateInstance(&object) != S_OK) return {};
  return CkvComPtr<IpzItemUIAttribute>(object);
}

}  // namespace

// call_once fills the registry on first use, so concurrent first callers all see it complete. The
// folder class gets a primary TestItemUI filtered by notThirteen; the generic class gets a primary
// plain CpzItemUI; the variable class gets a secondary TestSecondaryItem when the name equals
// kMotorName; GUID_NULL gets a secondary TestSecondaryItem that requires IID_IpzItemUI.
ItemClassRegistry<TestProvider>& TestProvider::registry() {
  static ItemClassRegistry<TestProvider> registry;
  static std::once_flag filled;
  std::call_once(filled, [] {
    auto folder = std::make_unique<CpzpItemUIInfoT<TestItemUI, TestProvider>>();
    folder->isPrimary = true;
    folder->filter = &TestProvider::notThirteen;
    folder->providerGuid = kProviderGuid;
    registry.add(kFolderClass, std::move(folder));

    auto generic = std::make_unique<CpzpItemUIInfoT<CpzItemUI, TestProvider>>();
    generic->isPrimary = true;
    registry.add(kGenericClass, std::move(generic));

    auto motor = std::make_unique<CpzpItemUIInfoT<TestSecondaryItem, TestProvider>>();
    motor->nameRule = kMotorName;
    motor->nameRuleFlags = kNameMustEqual;
    registry.add(kVariableClass, std::move(motor));

    auto anyClass = std::make_unique<CpzpItemUIInfoT<TestSecondaryItem, TestProvider>>();
    anyClass->requiredInterface = IID_IpzItemUI;
    registry.add(GUID_NULL, std::move(anyClass));
  });
  return registry;
}

// Built once by the initialising lambda. The kBatchCommand row carries the run and status handlers
// and starts enabled; the kRenameCommand row has no handlers at all.
const CommandTable<PraxoBatchCmdEntry<TestProvider>>& TestProvider::batchTable() {
  static const CommandTable<PraxoBatchCmdEntry<TestProvider>> table = [] {
    CommandTable<PraxoBatchCmdEntry<TestProvider>> rows;
    PraxoBatchCmdEntry<TestProvider> run;
    run.executeSelection = &TestProvider::runBatch;
    run.statusRecord = &TestProvider::batchStatus;
    run.initialState = kCommandEnabled;
    rows.add(kBatchCommand, 0, 0, run);
    // A row without handlers: found, and answered without a call.
    rows.add(kRenameCommand, 0, 0, PraxoBatchCmdEntry<TestProvider>{});
    return rows;
  }();
  return table;
}

// Fills text ids 0 to 2, which the batch menu's loadString(…, 0) and the item menu's textId values
// refer to.
void TestProvider::fillStringTable() {
  ++stringTableFills;
  stringTable()[0] = u"Open";
  stringTable()[1] = u"Rename";
  stringTable()[2] = u"Remove";
}

// Slot 7 matches iconIds[0] and entries[1].iconId.
void TestProvider::fillIconTable() { iconTable()[7] = kOwnIcon; }

// The two vectors pair up by index: the folder class goes with 1 and the variable class with 2.
HRESULT TestProvider::questionableItems(std::vector<GUID>& ids,
                                        std::vector<std::uint32_t>& values) {
  ids = {kFolderClass, kVariableClass};
  values = {1, 2};
  return S_OK;
}

// The base provider gets the first try; the registry is asked only when the base does not return
// S_OK.
HRESULT TestProvider::createItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) {
  HRESULT hr = CpzProvider::createItemUI(moniker, outer, out);
  if (hr == S_OK) return hr;
  return registry().createPrimary(moniker, outer, out, this);
}

HRESULT TestProvider::createSecondaryItemUI(const CKVIM* moniker, IUnknown* primary,
                                            std::uint32_t index, IUnknown* outer,
                                            IUnknown** out) {
  HRESULT hr = CpzProvider::createSecondaryItemUI(moniker, primary, index, outer, out);
  if (hr == S_OK) return hr;
  return registry().createSecondary(moniker, primary, index, outer, out, this);
}

// The base classes come first, and the registry's classes are appended to the same vector.
HRESULT TestProvider::itemClasses(std::vector<GUID>& classes) {
  CpzProvider::itemClasses(classes);
  registry().classes(classes);
  return S_OK;
}

// kClasses is static so the descriptor's pointer stays valid after return. "Open" names two
// classes (count 2), while "Everything" has a null list and count 0.
HRESULT TestProvider::commandDescriptors(std::vector<PzCommandDescriptor>& descriptors) {
  static const GUID kClasses[] = {kFolderClass, kVariableClass};
  descriptors.push_back({u"Open", kItemCommand, kClasses, 2});
  descriptors.push_back({u"Everything", kBatchCommand, nullptr, 0});
  return S_OK;
}

GUID* TestProvider::providerGuid(GUID* out) {
  *out = kProviderGuid;
  return out;
}

// Reads the whole selection and adds one entry only when every item has the variable class.
// Example: with 3 monikers of which one is a folder, kept has 2 entries, not 3, so nothing is
// added and the result is S_OK. An empty or null selection gives 0 equal to 0, so an entry is
// added.
HRESULT TestProvider::buildBatchPopupMenu(std::uint32_t, IUnknown* target, IEnumKVIM* selection,
                                          int* added) {
  std::vector<CKVIM> read;
  std::vector<const CKVIM*> kept;
  std::size_t count = 0;
  if (selection) {
    selection->Reset();
    for (;;) {
      CKVIM moniker;
      MonikerInit(&moniker);
      std::uint32_t fetched = 0;
      // On a failed or short fetch the moniker is cleared, so nothing from that call is left
      // behind before leaving the loop.
      if (selection->Next(1, &moniker, &fetched) != S_OK || fetched != 1) {
        MonikerClear(&moniker);
        break;
      }
      ++count;
      // The moniker is stored by value. kept holds pointers into read, so read is not grown after
      // the filter loop and is cleared only at the end.
      read.push_back(moniker);
    }
  }
  for (const CKVIM& moniker : read) {
    if (moniker.itemClass == kVariableClass) kept.push_back(&moniker);
  }
  HRESULT hr = S_OK;
  if (kept.size() == count) {
    IEnumKVIM* entrySelection = nullptr;
    hr = CreateMonikerEnumerator(kept, &entrySelection);
    CkvComPtr<IpzMenuTarget> menu;
    // Success is tested as a non-negative HRESULT. On success the enumerator's reference passes to
    // the target through AddItemWithSelection; otherwise it is released in the else branch.
    if (hr == S_OK && target->QueryInterface(IID_IpzMenuTarget, menu.ReceiveVoid()) >= 0) {
      PzMenuItemRecord record{};
      record.mask = kMenuCommand | kMenuText | kMenuState | kMenuKind;
      record.command = kBatchCommand;
      record.state = kCommandEnabled;
      kv::hbq::WString text;
      loadString(text, 0);
      // The BSTR is freed right after the call, so a target must copy the text, as RecordingMenu
      // does.
      record.text = BstrAlloc(text.c_str());
      menu->AddItemWithSelection(&record, entrySelection);
      BstrFree(&record.text);
      ++*added;
    } else if (entrySelection) {
      entrySelection->Release();
    }
  }
  for (CKVIM& moniker : read) MonikerClear(&moniker);
  return hr;
}

// The command is looked up in batchTable; a row without handlers is answered without any call.
HRESULT TestProvider::executeBatch(CpzCommandId command, IEnumKVIM* selection) {
  return ExecuteFromTable(batchTable(), this, command, selection);
}

HRESULT TestProvider::queryBatchStatus(CpzCommandStatus* status, IEnumKVIM* selection) {
  return StatusFromTable(batchTable(), this, status, selection);
}

// Counts the selection by fetching one moniker at a time after Reset, then reports the count as
// the value with number 0 and no item. Example: 4 monikers report 4; a null selection reports 0.
void TestProvider::runBatch(IEnumKVIM* selection) {
  std::uint32_t count = 0;
  if (selection) {
    selection->Reset();
    CKVIM moniker;
    MonikerInit(&moniker);
    std::uint32_t fetched = 0;
    while (selection->Next(1, &moniker, &fetched) == S_OK && fetched == 1) ++count;
    MonikerClear(&moniker);
  }
  Report(this, kBatchCommand, 0, nullptr, count);
}

// Sets or clears only the enabled bit, leaving the other flags as they were.
void TestProvider::batchStatus(CpzCommandStatus* status, IEnumKVIM*) {
  if (batchEnabled) {
    status->flags |= kCommandEnabled;
  } else {
    status->flags &= ~kCommandEnabled;
  }
}

// Open gets a plain execute handler and a status handler; rename receives the command's number
// through executeNumber.
const CommandTable<PraxoCmdEntry<TestItemUI>>& TestItemUI::commandTable() {
  static const CommandTable<PraxoCmdEntry<TestItemUI>> table = [] {
    CommandTable<PraxoCmdEntry<TestItemUI>> rows;
    PraxoCmdEntry<TestItemUI> open;
    open.executePlain = &TestItemUI::open;
    open.statusRecord = &TestItemUI::openStatus;
    rows.add(kItemCommand, 0, 0, open);
    PraxoCmdEntry<TestItemUI> rename;
    rename.executeNumber = &TestItemUI::rename;
    rows.add(kRenameCommand, 1, 5, rename);
    return rows;
  }();
  return table;
}

TestItemUI::TestItemUI() {
  iconIds[0] = 7;    // the provider's own icon
  iconIds[1] = -5;   // icon 5 of the explorer's libraries
  help0Text = u"Folder help";
  help0Number = 11;
  help3Number = 42;  // no text: the plug-in's own file
  linkportData = true;
}

// Base entries come first, then six entries, each passed through appendMenuEntry with a counter
// shared across the calls. *added goes up for all six even though entry 5 is marked
// kLeaveOutOfFlaggedBuilds. The method returns S_FALSE.
HRESULT TestItemUI::buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) {
  CpzItemUI::buildPopupMenu(flags, target, added);
  int counter = 0;
  CpzMenuEntry entries[6];
  entries[0].kind = 1;  // separator
  entries[1].command = kItemCommand;
  entries[1].textId = 0;
  entries[1].statusTextId = 0;
  entries[1].iconId = 7;
  entries[1].extra1 = 3;
  entries[1].extra2 = 60001;
  entries[2].command = kRenameCommand;
  entries[2].commandNumber = 1;
  entries[2].textId = 1;
  entries[3].text = u"Explorer text";
  entries[3].statusTextId = -3;
  entries[3].iconId = -5;
  entries[4].parent = kItemCommand;
  entries[4].textId = 2;
  entries[4].position = 9;
  entries[5].command = kRenameCommand;
  entries[5].commandNumber = 2;
  entries[5].text = u"Only unflagged";
  entries[5].options = kLeaveOutOfFlaggedBuilds;
  for (CpzMenuEntry& entry : entries) {
    CpzMenuEntry* pending = &entry;
    appendMenuEntry(flags, &pending, target, &counter, provider());
    ++*added;
  }
  return S_FALSE;
}

HRESULT TestItemUI::execute(CpzCommandId command) {
  return ExecuteFromTable(commandTable(), this, command);
}

HRESULT TestItemUI::queryStatus(CpzCommandStatus* status) {
  return StatusFromTable(commandTable(), this, status);
}

// The result is "linkport:" followed by the formatted id, and the method always returns true.
bool TestItemUI::linkportText(kv::hbq::WString& out) {
  out = u"linkport:";
  out.append(Guid::format(id()));
  return true;
}

// A null moniker name gives a null *out and S_FALSE.
HRESULT TestItemUI::clipboardName(BSTR* out) {
  *out = moniker()->name ? BstrAlloc(moniker()->name) : nullptr;
  return *out ? S_OK : S_FALSE;
}

void TestItemUI::fillAttributes(AttributeList& list) {
  list.push_back(MakeAttribute());
  list.push_back(MakeAttribute());
}

// The message is ignored; the key is reported as the command number and the modifiers as the
// value.
HRESULT TestItemUI::onKeyHook(std::uint32_t message, std::uint32_t key, std::uint32_t modifiers) {
  Report(provider(), kItemCommand, key, moniker(), modifiers);
  return S_OK;
}

// Reports number 0 and value 1 for this item's moniker.
void TestItemUI::open() { Report(provider(), kItemCommand, 0, moniker(), 1); }

// The command number is reported both as the number and as the value.
void TestItemUI::rename(std::uint32_t number) {
  Report(provider(), kRenameCommand, number, moniker(), number);
}

// Enabled only when the item number is non-negative; for example, -1 clears the bit. All other
// bits are kept.
void TestItemUI::openStatus(CpzCommandStatus* status) {
  status->flags = (status->flags & ~kCommandEnabled) | (moniker()->itemNumber >= 0 ? kCommandEnabled : 0);
}

}  // namespace testprovider
