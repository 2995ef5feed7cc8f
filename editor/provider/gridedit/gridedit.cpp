// Gridedit's provider, its project observer and the exported factory.
#include "gridedit/gridedit.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "gridedit/hostitems.h"
#include "gridedit/secondaryitems.h"
#include "provider/enumerators.h"
#include "provider/moniker.h"
#include "provider/taskmemory.h"

namespace dk::gridedit {

using dk::com::CkvComPtr;
using pz::CKVIM;
using pz::S_FALSE;
using pz::S_OK;

const pz::InterfaceMapEntry* Gridedit::interfaceMap() {
  static const pz::InterfaceMapEntry map[] = {
      pz::OffsetEntryFor<IdkProjectProvider, Gridedit>(dk::project::IID_IdkProjectProvider),
      pz::ChainEntryFor<pz::CpzProvider, Gridedit>(),
      pz::kEndOfMap,
  };
  return map;
}

// Filled exactly once: the generic class is the primary one and carries the provider id, while
// shared variables and project libraries get secondary item UIs.
pz::ItemClassRegistry<Gridedit>& Gridedit::itemClassTable() {
  static pz::ItemClassRegistry<Gridedit> table;
  static std::once_flag filled;
  std::call_once(filled, [] {
    auto generic = std::make_unique<pz::CpzpItemUIInfoT<pz::CpzItemUI, Gridedit>>();
    generic->isPrimary = true;
    generic->providerGuid = kProviderId;
    table.add(kGenericClass, std::move(generic));
    table.add(kSharedVariableClass,
              std::make_unique<pz::CpzpItemUIInfoT<GDESecondaryItem, Gridedit>>());
    table.add(kProjectLibraryClass,
              std::make_unique<pz::CpzpItemUIInfoT<GDELibSecondaryItem, Gridedit>>());
  });
  return table;
}

const pz::CommandTable<pz::PraxoBatchCmdEntry<Gridedit>>& Gridedit::batchTable() {
  // One row, built once: the batch "Edit Variables..." command, enabled at first, runs
  // editVariables and asks editVariablesStatus for its state.
  static const pz::CommandTable<pz::PraxoBatchCmdEntry<Gridedit>> table = [] {
    pz::CommandTable<pz::PraxoBatchCmdEntry<Gridedit>> rows;
    pz::PraxoBatchCmdEntry<Gridedit> edit;
    edit.executeSelection = &Gridedit::editVariables;
    edit.statusRecord = &Gridedit::editVariablesStatus;
    edit.initialState = pz::kCommandEnabled;
    rows.add(kBatchEditCommand, 0, 0, edit);
    return rows;
  }();
  return table;
}

void Gridedit::fillStringTable() {
  stringTable()[kEditVariablesText] = u"Edit Variables...";
  stringTable()[kCreateVariablesText] = u"Create Variables...";
  stringTable()[kCreateBoundVariablesText] = u"Create Bound Variables...";
  stringTable()[kExportVariablesText] = u"Export Variables...";
  stringTable()[kImportVariablesText] = u"Import Variables...";
}

HRESULT Gridedit::createItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) {
  auto& table = itemClassTable();
  // The framework's own item UIs come first; the class table is asked only when the framework
  // answers anything other than S_OK.
  HRESULT hr = CpzProvider::createItemUI(moniker, outer, out);
  if (hr == S_OK) return hr;
  return table.createPrimary(moniker, outer, out, this);
}

HRESULT Gridedit::createSecondaryItemUI(const CKVIM* moniker, IUnknown* primary,
                                        std::uint32_t index, IUnknown* outer, IUnknown** out) {
  auto& table = itemClassTable();
  HRESULT hr = CpzProvider::createSecondaryItemUI(moniker, primary, index, outer, out);
  if (hr == S_OK) return hr;
  return table.createSecondary(moniker, primary, index, outer, out, this);
}

HRESULT Gridedit::itemClasses(std::vector<GUID>& classes) {
  auto& table = itemClassTable();
  CpzProvider::itemClasses(classes);
  // The framework's classes come first, then the table's.
  table.classes(classes);
  return S_OK;
}

GUID* Gridedit::providerGuid(GUID* out) {
  *out = kProviderId;
  return out;
}

HRESULT Gridedit::buildBatchPopupMenu(std::uint32_t, IUnknown* target, pz::IEnumKVIM* selection,
                                      int* added) {
  // Without the Logging or Real-Time feature pack the menu gets no entry.
  if (!Editor().hasLoggingOrRealTime()) return S_OK;
  // Every selected moniker is read; the entry is offered only when all of them are shared
  // variables or project libraries, and it acts on exactly those.
  std::deque<pz::ScopedMoniker> read;
  try {
    if (selection) {
      selection->Reset();
      for (;;) {
        pz::ScopedMoniker& moniker = read.emplace_back();
        std::uint32_t fetched = 0;
        // A slot is added before each read; when Next fails or fetches nothing, that empty slot is
        // dropped and reading stops.
        if (selection->Next(1, moniker.get(), &fetched) != S_OK || fetched != 1) {
          read.pop_back();
          break;
        }
      }
    }
    std::vector<const CKVIM*> kept;
    for (const pz::ScopedMoniker& moniker : read) {
      const GUID& itemClass = (*moniker).itemClass;
      if (itemClass == kSharedVariableClass || itemClass == kProjectLibraryClass) {
        kept.push_back(&*moniker);
      }
    }
    // For example, three read and two kept means no entry. An empty or null selection keeps
    // nothing and reads nothing, so the entry is still offered.
    if (kept.size() < read.size()) return S_OK;

    CkvComPtr<pz::IpzMenuTarget> menu;
    // A target that is not a menu target gets no entry, yet the build still succeeds.
    if (target->QueryInterface(pz::IID_IpzMenuTarget, menu.ReceiveVoid()) < 0 || !menu) {
      return S_OK;
    }
    pz::IEnumKVIM* entrySelection = nullptr;
    // The enumerator holds its own copies, so the monikers read here can go when this scope ends.
    if (pz::CreateMonikerEnumerator(kept, &entrySelection) != S_OK) return S_OK;

    kv::hbq::WString text;
    loadString(text, kEditVariablesText);
    pz::PzMenuItemRecord record{};
    record.mask = kBatchEntryMask;
    record.command = kBatchEditCommand;
    record.commandNumber = 0;
    record.text = pz::BstrAlloc(text.c_str());
    record.statusText = pz::BstrAlloc(text.c_str());
    record.state = pz::kCommandEnabled;
    record.kind = 0;
    // The enumerator's one reference passes to the menu.
    menu->AddItemWithSelection(&record, entrySelection);
    pz::BstrFree(&record.text);
    pz::BstrFree(&record.statusText);
    // Counts the one entry added for the caller.
    ++*added;
  } catch (const std::bad_alloc&) {
    // A selection that cannot be read for want of memory gets no entry.
  }
  return S_OK;
}

HRESULT Gridedit::executeBatch(pz::CpzCommandId command, pz::IEnumKVIM* selection) {
  return pz::ExecuteFromTable(batchTable(), this, command, selection);
}

HRESULT Gridedit::queryBatchStatus(pz::CpzCommandStatus* status, pz::IEnumKVIM* selection) {
  return pz::StatusFromTable(batchTable(), this, status, selection);
}

void Gridedit::editVariables(pz::IEnumKVIM* selection) {
  if (!selection) return;
  // Cleared before the request so that the status handler disables the command meanwhile; both
  // failure paths below set it again, since the editor then never will.
  ready_ = false;
  CkvComPtr<pz::IpzProvider3> provider(asProvider());
  std::vector<IdkProjectItem*> items;
  try {
    items = ItemsOfSelection(provider.get(), selection);
  } catch (const std::bad_alloc&) {
    ready_ = true;
    return;
  }
  // The provider is both requester and owner: the editor references it while it holds ready_.
  IUnknown* self = static_cast<pz::IpzProvider3*>(this);
  if (!Editor().openEditor(provider.get(), self, std::move(items), &ready_, self)) {
    ready_ = true;
  }
}

void Gridedit::editVariablesStatus(pz::CpzCommandStatus* status, pz::IEnumKVIM*) {
  // Enabled only while no request of this provider is pending and the editor is not busy.
  if (ready_ && !Editor().isBusy()) {
    status->flags |= pz::kCommandEnabled;
  } else {
    status->flags &= ~pz::kCommandEnabled;
  }
}

HRESULT Gridedit::AttachProject(IdkProject* project) {
  // A null project, or an observer that cannot be made, is ignored and still answers S_OK.
  if (!project) return S_OK;
  pz::CKVComObject<GDEObserver>* created = nullptr;
  if (pz::CKVComObject<GDEObserver>::CreateInstance(&created) != S_OK) return S_OK;
  // Held while it is registered, so that a project that refuses it still frees it.
  CkvComPtr<IdkProjectItemObserver> observer(created);
  std::uint32_t cookie = 0;
  project->AddItemObserver(observer.get(), 0, 0, &cookie);
  {
    std::lock_guard<std::mutex> hold(attachLock_);
    attachments_.push_back({CkvComPtr<IdkProject>(project), cookie});
  }
  // One addProvider per attach, matched by one removeProject per detach.
  Editor().addProvider(this);
  return S_OK;
}

HRESULT Gridedit::DetachProject(IdkProject* project) {
  Attachment detached;
  {
    std::lock_guard<std::mutex> hold(attachLock_);
    // Searched from the back, so when a project is attached twice the later attachment goes first;
    // std::next(found).base() is the forward iterator to that same element.
    auto found = std::find_if(attachments_.rbegin(), attachments_.rend(),
                              [&](const Attachment& a) { return a.project.get() == project; });
    if (found == attachments_.rend()) return S_OK;
    detached = std::move(*found);
    attachments_.erase(std::next(found).base());
  }
  // Runs outside the lock, so the project and editor calls never hold attachLock_.
  detach(detached);
  return S_OK;
}

Gridedit::~Gridedit() { detachAll(); }

// The framework's part runs first; the destructor then finds the list empty, so no attachment is
// detached twice.
void Gridedit::finalRelease() {
  pz::CpzProvider::finalRelease();
  detachAll();
}

void Gridedit::detachAll() {
  // No other reference exists any more, so no attach or detach runs meanwhile.
  while (!attachments_.empty()) {
    // Detached before it is removed, so the project stays referenced during RemoveItemObserver.
    detach(attachments_.back());
    attachments_.pop_back();
  }
}

void Gridedit::detach(Attachment& attachment) {
  attachment.project->RemoveItemObserver(attachment.cookie);
  // The editors drop the rows of the project whose item the project answers.
  CkvComPtr<IdkProjectItem> projectItem;
  // The project's item is null when the project answers none; removeProject still runs.
  attachment.project->QueryInterface(dk::project::IID_IdkProjectItem, projectItem.ReceiveVoid());
  Editor().removeProject(this, projectItem.get());
}

// A counted copy of the site the provider keeps.
CkvComPtr<IUnknown> Gridedit::hostSite() { return CkvComPtr<IUnknown>(site().get()); }

std::size_t Gridedit::attachedProjects() const {
  std::lock_guard<std::mutex> hold(attachLock_);
  return attachments_.size();
}

const pz::InterfaceMapEntry* GDEObserver::interfaceMap() {
  static const pz::InterfaceMapEntry map[] = {
      pz::OffsetEntryFor<IdkProjectItemObserver, GDEObserver>(
          dk::project::IID_IdkProjectItemObserver),
      pz::kEndOfMap,
  };
  return map;
}

HRESULT GDEObserver::ItemsChanged(std::uint32_t itemCount, IdkProjectItem** items,
                                  std::uint32_t deletedCount, IdkProjectItem** deleted,
                                  std::uint32_t changeCount, IdkProjectItemChange** changes) {
  // Item changes pass to the editor unchanged, and the project always hears S_OK.
  Editor().itemsChanged(itemCount, items, deletedCount, deleted, changeCount, changes);
  return S_OK;
}

HRESULT pzGetProvider(std::int32_t newInstance, void** out) {
  return pz::CpzProvider::getProvider<Gridedit>(newInstance, out);
}

}  // namespace dk::gridedit
