// Gridedit's item UIs: command tables, popup entries, handlers and command states.
#include "gridedit/secondaryitems.h"

#include "gridedit/hostitems.h"
#include "provider/menuentry.h"
#include "provider/provider.h"

namespace dk::gridedit {

using dk::com::CkvComPtr;
using pz::S_FALSE;
using pz::S_OK;

namespace {

// A row for each menu command: its handler, the ready-and-idle test, enabled at first.
template <class T>
pz::CommandTable<pz::PraxoCmdEntry<T>> TableOf(
    std::initializer_list<std::pair<pz::GUID, void (T::*)()>> handlers) {
  // Every row gets readyStatus, so each command of the table is greyed out while an editor request
  // is under way or the editor is busy.
  pz::CommandTable<pz::PraxoCmdEntry<T>> rows;
  for (const auto& [command, handler] : handlers) {
    pz::PraxoCmdEntry<T> row;
    row.executePlain = handler;
    row.statusRecord = &T::readyStatus;
    row.initialState = pz::kCommandEnabled;
    // Each command is added with 0 and 0 beside it; StateOf matches a command number against the
    // key's first and last.
    rows.add(command, 0, 0, row);
  }
  return rows;
}

// The state word of a command as the host names it: the row whose range holds its number.
std::uint32_t* StateOf(StateTable& states, const pz::CpzCommandId& command) {
  // A linear scan because a key covers a range of numbers: a key with first 0 and last 0 matches
  // number 0, while number 1 finds no row and yields null.
  for (auto& [key, state] : states) {
    if (key.command == command.command && key.first <= command.number &&
        command.number <= key.last) {
      return &state;
    }
  }
  return nullptr;
}

}  // namespace

std::uint32_t* GDEItemUI::stateWord(const pz::CpzCommandId& command) {
  // Filled on first use rather than at construction, where the virtual initialStates call would
  // not reach the derived class's table.
  if (!statesFilled_) {
    states_ = initialStates();
    statesFilled_ = true;
  }
  return StateOf(states_, command);
}

HRESULT GDEItemUI::GetCommandState(pz::CpzCommandId command, std::uint32_t* state) {
  {
    std::lock_guard<std::mutex> hold(stateLock_);
    // Known commands answer from the item's own word; a null state pointer is allowed and only the
    // return code is given.
    if (std::uint32_t* word = stateWord(command)) {
      if (state) *state = *word;
      return S_OK;
    }
  }
  // Unknown commands go to the base class after the lock is released.
  return CpzItemUI::GetCommandState(command, state);
}

HRESULT GDEItemUI::SetCommandState(pz::CpzCommandId command, std::uint32_t state,
                                   std::uint32_t* old) {
  bool known = false;
  {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (std::uint32_t* word = stateWord(command)) {
      if (old) *old = *word;
      *word = state;
      known = true;
    }
  }
  if (!known) return CpzItemUI::SetCommandState(command, state, old);
  // The host is told outside stateLock_, so a host that calls back into GetCommandState does not
  // block on the non-recursive mutex.
  if (CkvComPtr<pz::IpzHost> host = provider() ? provider()->host() : nullptr) {
    host->CommandStateChanged(&command, moniker(), state);
  }
  return S_OK;
}

CkvComPtr<IdkProjectItem> GDEItemUI::projectItem() { return ProjectItemOf(primaryItem); }

void GDEItemUI::openEditor() {
  // Without a project item there is nothing to edit: no window is asked for.
  CkvComPtr<IdkProjectItem> item = projectItem();
  if (!item) return;
  CkvComPtr<IUnknown> providerObject;
  GetProvider(providerObject.Receive());
  CkvComPtr<pz::IpzProvider3> provider;
  if (providerObject) {
    providerObject->QueryInterface(pz::IID_IpzProvider3, provider.ReceiveVoid());
  }
  if (!provider) return;
  // The editor holds this item UI, which holds the flag, until it has set the flag.
  CkvComPtr<IUnknown> self;
  static_cast<pz::IpzItemUI5*>(this)->QueryInterface(pz::IID_IUnknown, self.ReceiveVoid());
  // The flag is cleared before the editor is asked, which disables every command through
  // readyStatus until the request ends.
  ready_ = false;
  std::vector<IdkProjectItem*> items;
  try {
    items.push_back(item.get());
  } catch (const std::bad_alloc&) {
    ready_ = true;
    return;
  }
  // The reference now belongs to items and goes with it to the editor.
  item.Detach();
  if (!Editor().openEditor(provider.get(), nullptr, std::move(items), &ready_, self.get())) {
    // A refused request leaves nobody to set the flag, so it is set here.
    ready_ = true;
  }
}

void GDEItemUI::readyStatus(pz::CpzCommandStatus* status) {
  if (ready_ && !Editor().isBusy()) {
    status->flags |= pz::kCommandEnabled;
  } else {
    // Only the enabled bit is changed; other bits of the status stay as the caller set them.
    status->flags &= ~pz::kCommandEnabled;
  }
}

void GDEItemUI::appendEntries(std::uint32_t flags, IUnknown* target,
                              std::span<const ItemCommand> commands, int* added) {
  // One counter is shared by the separator and all command records of this call.
  int counter = 0;
  pz::CpzMenuEntry separator;
  separator.kind = 1;
  pz::CpzMenuEntry* pending = &separator;
  pz::appendMenuEntry(flags, &pending, target, &counter, provider());
  // The separator also counts, so a library with all five commands raises *added by six.
  ++*added;
  for (const ItemCommand& command : commands) {
    pz::CpzMenuEntry entry;
    entry.command = command.command;
    entry.textId = static_cast<std::int32_t>(command.textId);
    entry.statusTextId = 0;
    entry.iconId = 0;
    entry.kind = 0;
    entry.extra1 = kMenuCommandWord;
    // For text id 3 the second extra word is 60001 + 3 = 60004.
    entry.extra2 = kMenuTextWordBase + command.textId;
    pending = &entry;
    pz::appendMenuEntry(flags, &pending, target, &counter, provider());
    ++*added;
  }
}

const pz::CommandTable<pz::PraxoCmdEntry<GDESecondaryItem>>& GDESecondaryItem::commandTable() {
  static const auto table =
      TableOf<GDESecondaryItem>({{kVariableEditCommand, &GDESecondaryItem::openEditor}});
  return table;
}

std::span<const ItemCommand> GDESecondaryItem::menuCommands() {
  static constexpr ItemCommand kCommands[] = {{kVariableEditCommand, 0}};
  return kCommands;
}

HRESULT GDESecondaryItem::buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) {
  // The base class's entries come first; S_FALSE is returned whether or not entries were added.
  CpzItemUI::buildPopupMenu(flags, target, added);
  if (Editor().hasLoggingOrRealTime()) appendEntries(flags, target, menuCommands(), added);
  return S_FALSE;
}

const pz::CommandTable<pz::PraxoCmdEntry<GDELibSecondaryItem>>&
GDELibSecondaryItem::commandTable() {
  static const auto table = TableOf<GDELibSecondaryItem>({
      {kLibraryEditCommand, &GDELibSecondaryItem::openEditor},
      {kCreateVariablesCommand, &GDELibSecondaryItem::createVariables},
      {kCreateBoundVariablesCommand, &GDELibSecondaryItem::createBoundVariables},
      {kExportVariablesCommand, &GDELibSecondaryItem::exportVariables},
      {kImportVariablesCommand, &GDELibSecondaryItem::importVariables},
  });
  return table;
}

std::span<const ItemCommand> GDELibSecondaryItem::menuCommands() {
  static constexpr ItemCommand kCommands[] = {
      {kLibraryEditCommand, 0},          {kCreateVariablesCommand, 1},
      {kCreateBoundVariablesCommand, 2}, {kExportVariablesCommand, 3},
      {kImportVariablesCommand, 4},
  };
  return kCommands;
}

HRESULT GDELibSecondaryItem::buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) {
  CpzItemUI::buildPopupMenu(flags, target, added);
  if (!Editor().hasLoggingOrRealTime()) return S_FALSE;
  // The separator stands even when the library may not be changed.
  std::span<const ItemCommand> commands = menuCommands();
  // first(0) is an empty span, so only the separator is appended and *added rises by one.
  if (!runProgram(ItemProgram::kCanModifyLibrary)) commands = commands.first(0);
  appendEntries(flags, target, commands, added);
  return S_FALSE;
}

bool GDELibSecondaryItem::runProgram(ItemProgram program) {
  CkvComPtr<IdkProjectItem> item = projectItem();
  // No project item means false without running the program.
  return item && Editor().runItemProgram(program, item.get());
}

void GDELibSecondaryItem::runThenEdit(ItemProgram program) {
  // Without a project item the program is not run and openEditor returns at once as well, so
  // nothing happens.
  if (!runProgram(program)) openEditor();
}

// Unlike the other host-program handlers, the editor is never opened after exporting.
void GDELibSecondaryItem::exportVariables() { runProgram(ItemProgram::kExportVariables); }

}  // namespace dk::gridedit
