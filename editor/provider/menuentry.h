// Menu entries as menu hooks build them, and their conversion into the host's menu item
// record handed to a menu target.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "provider/interfaces.h"

namespace pz {

class CpzProvider;

inline constexpr std::uint8_t kLeaveOutOfFlaggedBuilds = 0x4;  // option byte, bit 2
inline constexpr std::uint32_t kFlaggedBuild = 0x2;             // build flags, bit 1

struct CpzMenuEntry {
  GUID command = GUID_NULL;
  std::uint32_t commandNumber = 0;
  GUID parent = GUID_NULL;
  std::uint32_t parentNumber = 0;
  std::int32_t textId = -1;
  std::int32_t statusTextId = -1;
  std::int32_t iconId = -1;
  std::uint32_t kind = 0;  // 0 plain entry, 1 separator
  std::int32_t position = 0;
  std::uint32_t extra1 = 0;
  std::uint32_t extra2 = 0;
  std::uint8_t options = 0;
  kv::hbq::WString text;
  kv::hbq::WString statusText;
  HICON icon = nullptr;
};

// The record of an entry, with its texts as new BSTRs (free them with FreeMenuItemRecord);
// false, with nothing to free, when the build flags leave the entry out. *counter numbers
// entries without a parent. Without a provider, the default provider is held for the icon.
bool BuildMenuItemRecord(std::uint32_t flags, const CpzMenuEntry& entry, int* counter,
                         CpzProvider* provider, PzMenuItemRecord* record);
void FreeMenuItemRecord(PzMenuItemRecord* record);

// When *entry is set: builds its record, hands it to position 3 of the target's IpzMenuTarget,
// frees the record's texts and clears *entry.
void appendMenuEntry(std::uint32_t flags, CpzMenuEntry** entry, IUnknown* target, int* counter,
                     CpzProvider* provider);

}  // namespace pz
