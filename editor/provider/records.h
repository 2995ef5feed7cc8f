// The host formats the provider framework exchanges with the explorer: command ids and
// status records, the item moniker, the menu item record, and the provider, expert and
// command-descriptor records. Win32 sizes and offsets are pinned; natively the pointer fields
// are pointer-sized and every field keeps its natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "provider/comtypes.h"

namespace pz {

#define PZ_PIN32(Type, size) static_assert(sizeof(void*) != 4 || sizeof(Type) == (size))
#define PZ_AT32(Type, field, offset) \
  static_assert(sizeof(void*) != 4 || offsetof(Type, field) == (offset))
#define PZ_AT64(Type, field, offset) \
  static_assert(sizeof(void*) != 8 || offsetof(Type, field) == (offset))

struct CpzCommandId {
  GUID command;
  std::uint32_t number;
};
static_assert(sizeof(CpzCommandId) == 20);

inline constexpr std::uint32_t kCommandEnabled = 2;

struct CpzCommandStatus {
  std::uint32_t word0;
  GUID command;
  std::uint32_t number;
  std::uint32_t word24;
  std::uint32_t flags;  // kCommandEnabled: enabled
};
static_assert(sizeof(CpzCommandStatus) == 32 && offsetof(CpzCommandStatus, command) == 4 &&
              offsetof(CpzCommandStatus, number) == 20 &&
              offsetof(CpzCommandStatus, flags) == 28);

// The item moniker. `size` holds sizeof(CKVIM): 52 on win32.
struct CKVIM {
  std::uint32_t size;
  BSTR name;
  GUID provider;
  std::int32_t itemNumber;
  GUID itemClass;
  GUID* furtherClasses;  // task-allocator block, or null
  std::int32_t furtherClassCount;
};
PZ_PIN32(CKVIM, 52);
PZ_AT32(CKVIM, name, 4);
PZ_AT32(CKVIM, provider, 8);
PZ_AT32(CKVIM, itemNumber, 24);
PZ_AT32(CKVIM, itemClass, 28);
PZ_AT32(CKVIM, furtherClasses, 44);
PZ_AT32(CKVIM, furtherClassCount, 48);
PZ_AT64(CKVIM, name, 8);
PZ_AT64(CKVIM, furtherClasses, 56);
PZ_AT64(CKVIM, furtherClassCount, 64);

// Field-mask bits of the menu item record, one per field given.
enum : std::uint32_t {
  kMenuCommand = 0x1,
  kMenuText = 0x2,
  kMenuState = 0x4,
  kMenuKind = 0x8,
  kMenuIcon = 0x10,
  kMenuParent = 0x20,
  kMenuPosition = 0x40,
  kMenuStatusText = 0x80,
  kMenuExtra = 0x100,
};

struct PzMenuItemRecord {
  std::uint32_t mask;
  GUID command;
  std::uint32_t commandNumber;
  BSTR text;
  std::uint32_t state;
  std::uint32_t kind;  // 0 plain entry, 1 separator
  HICON icon;
  GUID parent;
  std::uint32_t parentNumber;
  std::int32_t position;
  BSTR statusText;
  std::uint32_t extra1;
  std::uint32_t extra2;
};
PZ_PIN32(PzMenuItemRecord, 76);
PZ_AT32(PzMenuItemRecord, command, 4);
PZ_AT32(PzMenuItemRecord, commandNumber, 20);
PZ_AT32(PzMenuItemRecord, text, 24);
PZ_AT32(PzMenuItemRecord, state, 28);
PZ_AT32(PzMenuItemRecord, kind, 32);
PZ_AT32(PzMenuItemRecord, icon, 36);
PZ_AT32(PzMenuItemRecord, parent, 40);
PZ_AT32(PzMenuItemRecord, parentNumber, 56);
PZ_AT32(PzMenuItemRecord, position, 60);
PZ_AT32(PzMenuItemRecord, statusText, 64);
PZ_AT32(PzMenuItemRecord, extra1, 68);
PZ_AT32(PzMenuItemRecord, extra2, 72);
PZ_AT64(PzMenuItemRecord, text, 24);
PZ_AT64(PzMenuItemRecord, icon, 40);
PZ_AT64(PzMenuItemRecord, statusText, 72);

// Answer of IpzProvider3::GetProviderInfo; bytes 28 to 43 are not written.
struct PzProviderInfo {
  std::uint32_t word0;
  std::uint32_t word4;
  GUID provider;
  std::uint32_t word24;
  std::uint8_t unwritten[16];
  std::uint32_t word44;
  std::uint32_t word48;
};
static_assert(sizeof(PzProviderInfo) == 52 && offsetof(PzProviderInfo, provider) == 8 &&
              offsetof(PzProviderInfo, word44) == 44);

// Answer of IpzpcExpert2::GetExpertInfo. `size` holds sizeof: 56 on win32.
struct PzExpertInfo {
  std::uint32_t size;
  BSTR name;
  HICON icon;
  GUID classId;
  GUID provider;
  std::uint32_t word44;
  std::uint32_t word48;
  std::uint32_t word52;
};
PZ_PIN32(PzExpertInfo, 56);
PZ_AT32(PzExpertInfo, name, 4);
PZ_AT32(PzExpertInfo, icon, 8);
PZ_AT32(PzExpertInfo, classId, 12);
PZ_AT32(PzExpertInfo, provider, 28);
PZ_AT32(PzExpertInfo, word44, 44);
PZ_AT32(PzExpertInfo, word52, 52);
PZ_AT64(PzExpertInfo, classId, 24);

// One element of the array of IpzProvider3::GetCommandDescriptors.
struct PzCommandDescriptorRecord {
  BSTR name;
  GUID id;
  GUID* classes;  // task-allocator block of `count` GUIDs, or null
  std::uint32_t count;
};
PZ_PIN32(PzCommandDescriptorRecord, 28);
PZ_AT32(PzCommandDescriptorRecord, id, 4);
PZ_AT32(PzCommandDescriptorRecord, classes, 20);
PZ_AT32(PzCommandDescriptorRecord, count, 24);
PZ_AT64(PzCommandDescriptorRecord, classes, 24);

// A descriptor as a provider supplies it.
struct PzCommandDescriptor {
  const char16_t* name;
  GUID id;
  const GUID* classes;
  std::uint32_t count;
};

// The data-transfer records of clipboard rendering.
struct FORMATETC {
  std::uint16_t cfFormat;
  void* ptd;
  std::uint32_t dwAspect;
  std::int32_t lindex;
  std::uint32_t tymed;
};
PZ_PIN32(FORMATETC, 20);
PZ_AT32(FORMATETC, dwAspect, 8);
PZ_AT32(FORMATETC, tymed, 16);

struct STGMEDIUM {
  std::uint32_t tymed;  // 0 none, 1 global memory
  void* hGlobal;
  IUnknown* pUnkForRelease;
};
PZ_PIN32(STGMEDIUM, 12);
PZ_AT32(STGMEDIUM, hGlobal, 4);

inline constexpr std::uint32_t TYMED_NULL = 0;
inline constexpr std::uint32_t TYMED_HGLOBAL = 1;
inline constexpr std::uint32_t DVASPECT_CONTENT = 1;

#undef PZ_PIN32
#undef PZ_AT32
#undef PZ_AT64

}  // namespace pz
