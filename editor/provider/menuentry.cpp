// Building the host's menu item record from a menu entry.
#include "provider/menuentry.h"

#include <cstring>

#include "provider/provider.h"
#include "provider/resources.h"
#include "provider/taskmemory.h"

namespace pz {

namespace {

// A command or parent counts as set when its GUID is non-null or its number nonzero.
bool IsSet(const GUID& guid, std::uint32_t number) { return !IsNullGuid(guid) || number != 0; }

// The entry's own text, else its resource text; false when it has neither.
bool EntryText(const kv::hbq::WString& text, std::int32_t id, CpzProvider* provider,
               BSTR* out) {
  // The entry's own text wins over its resource id, and -1 means no resource.
  if (!text.empty()) {
    *out = BstrAlloc(text.c_str());
    return true;
  }
  if (id == -1) return false;
  loadResourceString(id, out, provider);
  return true;
}

}  // namespace

bool BuildMenuItemRecord(std::uint32_t flags, const CpzMenuEntry& entry, int* counter,
                         CpzProvider* provider, PzMenuItemRecord* record) {
  // Zeroing comes first, so even a left-out record has null texts and FreeMenuItemRecord finds
  // nothing to free.
  std::memset(record, 0, sizeof *record);
  if ((flags & kFlaggedBuild) && (entry.options & kLeaveOutOfFlaggedBuilds)) return false;
  record->mask = kMenuState | kMenuKind | kMenuPosition;
  record->command = entry.command;
  record->commandNumber = entry.commandNumber;
  // Only entries with a command are marked enabled; others keep state 0.
  if (IsSet(entry.command, entry.commandNumber)) {
    record->mask |= kMenuCommand;
    record->state = kCommandEnabled;
  }
  if (EntryText(entry.text, entry.textId, provider, &record->text)) record->mask |= kMenuText;
  record->kind = entry.kind;
  // An icon handle on the entry wins over its resource id.
  if (entry.icon) {
    record->icon = entry.icon;
    record->mask |= kMenuIcon;
  } else if (entry.iconId != -1) {
    if (provider) {
      loadResourceIcon(provider, entry.iconId, &record->icon);
    } else if (CpzProvider* held = CpzProvider::holdDefaultProvider()) {
      // Held counted, so that a final release on another thread cannot destroy it meanwhile.
      loadResourceIcon(held, entry.iconId, &record->icon);
      held->asProvider()->Release();
    } else {
      loadResourceIcon(nullptr, entry.iconId, &record->icon);
    }
    record->mask |= kMenuIcon;
  }
  record->parent = entry.parent;
  record->parentNumber = entry.parentNumber;
  // Entries with a parent keep their position; the others are offset by *counter, which then
  // grows: position 0 with counter 2 becomes 2, and the counter 3.
  if (IsSet(entry.parent, entry.parentNumber)) {
    record->mask |= kMenuParent;
    record->position = entry.position;
  } else {
    record->position = entry.position + *counter;
    ++*counter;
  }
  if (EntryText(entry.statusText, entry.statusTextId, provider, &record->statusText)) {
    record->mask |= kMenuStatusText;
  }
  // extra1 being nonzero gates both extras.
  if (entry.extra1 != 0) {
    record->mask |= kMenuExtra;
    record->extra1 = entry.extra1;
    record->extra2 = entry.extra2;
  }
  return true;
}

// Frees the two BSTRs that BuildMenuItemRecord may have allocated.
void FreeMenuItemRecord(PzMenuItemRecord* record) {
  BstrFree(&record->text);
  BstrFree(&record->statusText);
}

// *entry is cleared even when the entry is left out or the target has no IpzMenuTarget, so the
// same entry is not appended twice.
void appendMenuEntry(std::uint32_t flags, CpzMenuEntry** entry, IUnknown* target, int* counter,
                     CpzProvider* provider) {
  if (!*entry) return;
  PzMenuItemRecord record;
  if (BuildMenuItemRecord(flags, **entry, counter, provider, &record)) {
    CkvComPtr<IpzMenuTarget> menu;
    if (target && target->QueryInterface(IID_IpzMenuTarget, menu.ReceiveVoid()) >= 0 && menu) {
      menu->AddItem(&record);
    }
    FreeMenuItemRecord(&record);
  }
  *entry = nullptr;
}

}  // namespace pz
