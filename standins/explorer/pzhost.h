// The explorer's host interfaces as a provider plug-in meets them: the site, the host object
// and its services that the provider is initialised with, the host callback, the targets that
// menus are built into, and item-UI attributes.
//
// Where the plug-in's contract names an interface but leaves its shape open, this file fixes
// it once, for the plug-in framework and the stand-in explorer alike:
// - Menu targets (menus, popup menus, toolbars, status bars) answer IpzMenuTarget
//   {4A5A9AAF-3FB4-46B6-965F-72CF1E21BF29}; its position 3 takes one menu item record, and
//   position 4, the batch popup menu's entry-adding operation, takes a record and the
//   IEnumKVIM selection the entry acts on, whose one reference passes to the target.
// - The host callback answers IpzHostCallback {FF176A7A-A392-411C-AD00-36993A728B36}; only
//   position 9, which takes a pointer to the moniker of the item to delete, has a meaning for
//   plug-ins; positions 3 to 8 answer E_NOTIMPL.
// - IpzHost position 4 takes (const CpzCommandId*, const CKVIM*, uint32 new state): a command
//   state of an item changed. Position 3 has no meaning for plug-ins.
// - IpzItemUIAttribute is {0D2E9782-C8BB-4A2C-9E02-4D783DD0955E}; the plug-in side only
//   counts and hands on attribute objects, so it declares nothing beyond IUnknown.
// - Records with pointers (CKVIM, the menu item record, the expert and command-descriptor
//   records, FORMATETC, STGMEDIUM) keep their 32-bit layout on win32; in 64-bit builds every
//   pointer is 8 bytes and each field keeps its natural alignment (provider/records.h pins
//   both). The size fields of CKVIM and of the expert record hold the record's own size: 52
//   and 56 on win32, 72 and 72 natively.
#pragma once

#include <cstdint>

#include "com/unknown.h"

namespace pz {

struct CKVIM;
struct CpzCommandId;
struct PzMenuItemRecord;
struct IEnumKVIM;

inline constexpr dk::com::IID IID_IpzSite =
    dk::com::MakeGuid("{324ca316-40bf-4e06-b01e-81db40dc5ce7}");
inline constexpr dk::com::IID IID_IpzHost =
    dk::com::MakeGuid("{601fd999-7e99-49a6-b45e-38818f218e6d}");
inline constexpr dk::com::IID IID_IpzHostServices =
    dk::com::MakeGuid("{ec070e2e-3305-457e-b4ec-b68d5263d5dc}");
inline constexpr dk::com::IID IID_IpzMenuTarget =
    dk::com::MakeGuid("{4A5A9AAF-3FB4-46B6-965F-72CF1E21BF29}");
inline constexpr dk::com::IID IID_IpzHostCallback =
    dk::com::MakeGuid("{FF176A7A-A392-411C-AD00-36993A728B36}");
inline constexpr dk::com::IID IID_IpzItemUIAttribute =
    dk::com::MakeGuid("{0D2E9782-C8BB-4A2C-9E02-4D783DD0955E}");

// The explorer's site for one provider.
struct IpzSite : dk::com::IUnknown {};

// The explorer host object.
struct IpzHost : dk::com::IUnknown {
  virtual dk::com::HRESULT DK_STDCALL Reserved3() = 0;
  virtual dk::com::HRESULT DK_STDCALL CommandStateChanged(const CpzCommandId* command,
                                                          const CKVIM* item,
                                                          std::uint32_t newState) = 0;
};

// A further interface of the host object.
struct IpzHostServices : dk::com::IUnknown {};

struct IpzHostCallback : dk::com::IUnknown {
  virtual dk::com::HRESULT DK_STDCALL Reserved3() = 0;
  virtual dk::com::HRESULT DK_STDCALL Reserved4() = 0;
  virtual dk::com::HRESULT DK_STDCALL Reserved5() = 0;
  virtual dk::com::HRESULT DK_STDCALL Reserved6() = 0;
  virtual dk::com::HRESULT DK_STDCALL Reserved7() = 0;
  virtual dk::com::HRESULT DK_STDCALL Reserved8() = 0;
  // The user asked to delete the item.
  virtual dk::com::HRESULT DK_STDCALL DeleteItem(const CKVIM* item) = 0;
};

struct IpzMenuTarget : dk::com::IUnknown {
  virtual dk::com::HRESULT DK_STDCALL AddItem(const PzMenuItemRecord* item) = 0;
  virtual dk::com::HRESULT DK_STDCALL AddItemWithSelection(const PzMenuItemRecord* item,
                                                           IEnumKVIM* selection) = 0;
};

struct IpzItemUIAttribute : dk::com::IUnknown {};

}  // namespace pz
