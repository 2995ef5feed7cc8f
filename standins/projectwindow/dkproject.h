// The host project window's interfaces as Gridedit meets them: the service provider and its
// user-interface and project services, projects with their dispatch state and dispatcher,
// project items and their state, variable object, property-bag source and child enumerator,
// the completion callback, item observers and change records, the project provider that the
// plug-in implements, the item's host object, the opened host program, and the item record.
//
// Where Gridedit's contract names an interface but leaves its shape open, this file fixes it
// once, for the plug-in and the stand-in project window alike. Slots count from 0 with
// QueryInterface, AddRef and Release at 0 to 2; positions without a meaning for the plug-in are
// "Reserved<slot>" and answer E_NOTIMPL in the stand-in.
// - Interface ids that the contract does not give are this file's own (the ones marked below).
// - IdkServiceProvider::QueryService is slot 3, with the service and interface ids by address.
// - IdkProjectServices: ItemFromMoniker slot 3 (the 52-byte item moniker CKVIM by value; the
//   contract's "16-byte moniker" is the moniker as the host passes it, which is this record),
//   OpenVI slot 4 (a terminated UTF-16 path).
// - IdkProject: GetDispatchState 3, GetItemObject 4, AddItemObserver 5, RemoveItemObserver 6.
//   IdkDispatchState::MustDispatch 3; IdkProjectDispatch::Dispatch 3; IdkProjectCallback::
//   Completed 3; IdkProjectItem: GetInfo 3, GetName 4, GetParent 5, GetChildren 6, GetProject 7;
//   IdkProjectItemState: GetProject 3, IsDetached 4; IdkVariableObject::GetVariable 3;
//   IdkEnumProjectItems: Next 3, Skip 4, Reset 5, Clone 6.
// - Completed may come on any thread, before or after Dispatch returns: the stand-in calls it
//   from a dispatcher thread of its own (or, scripted, never, twice or late).
// - GetParent of the nameless root at the top of a tree fails, so that folder paths start with
//   "/" and the project's name.
// - The variable handle of IdkVariableObject is pointer-sized and opaque (DkVariableHandle).
// - ProjectItemInfo keeps its 52-byte layout on win32; in 64-bit builds its pointers are 8
//   bytes and every field keeps its natural alignment, 72 bytes in all. Its size field holds
//   sizeof(ProjectItemInfo) in both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/bstr.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/taskallocator.h"
#include "com/unknown.h"
#include "qthost/loomhostinterface.h"

namespace pz {
struct CKVIM;  // editor/provider/records.h
}

namespace dk::project {

using dk::com::BSTR;
using dk::com::GUID;
using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IUnknown;
using dk::com::MakeGuid;

using DkVariableHandle = std::uintptr_t;

#define DK_PROJECT_METHOD(name, ...) virtual HRESULT DK_STDCALL name(__VA_ARGS__) = 0
#define DK_PROJECT_RESERVED(slot) virtual HRESULT DK_STDCALL Reserved##slot() = 0

// Ids the contract fixes.
inline constexpr IID IID_IdkServiceProvider = MakeGuid("{132C798C-C2A7-4845-BB55-CE3A764C141E}");
inline constexpr IID IID_IdkUIServices = MakeGuid("{59D9AAF0-7D29-4553-B479-ECD28346C829}");
inline constexpr IID IID_IdkProjectServices = MakeGuid("{6D596886-022C-4D3A-A995-F9C7E9D8468D}");
inline constexpr IID IID_IdkVI = MakeGuid("{0d3d656b-367c-4568-b3df-a67ce9254b98}");
inline constexpr IID IID_IdkProjectProvider = MakeGuid("{FFFC77CD-2FF7-4D90-8FC9-5625E2914070}");
inline constexpr IID IID_IdkProjectItemObserver =
    MakeGuid("{C035F9DF-7090-4707-B34A-620C93DC3941}");
inline constexpr IID IID_IdkItemHostObject = MakeGuid("{E3E4CC3C-5963-4201-B16A-16D27FB2882D}");
// Ids of this file.
inline constexpr IID IID_IdkProject = MakeGuid("{1A18174A-B3DC-42C9-AB40-6DEA591A84B4}");
inline constexpr IID IID_IdkDispatchState = MakeGuid("{2D3021A7-884B-4989-8E81-29717042613C}");
inline constexpr IID IID_IdkProjectDispatch = MakeGuid("{2AE16A31-8590-415D-B9F3-7BDC3208F28B}");
inline constexpr IID IID_IdkProjectCallback = MakeGuid("{85C4DDCA-30EE-4252-9EC3-92C28AB5E262}");
inline constexpr IID IID_IdkProjectItem = MakeGuid("{74A621DE-242B-4B9A-A436-FC99496D62C6}");
inline constexpr IID IID_IdkProjectItemState = MakeGuid("{0175501E-A0AE-42AB-BC19-EC8EBDBBB557}");
inline constexpr IID IID_IdkVariableObject = MakeGuid("{A96CCF34-EAFD-44D6-80A3-A09A23C304F2}");
inline constexpr IID IID_IdkPropertyBagSource =
    MakeGuid("{D5523FD8-87D5-4A45-90AE-6D8113A68FE5}");
inline constexpr IID IID_IdkEnumProjectItems = MakeGuid("{FCC52DBF-AD46-4856-B5F6-B78459884822}");
inline constexpr IID IID_IdkProjectItemChange =
    MakeGuid("{C9554302-DBE1-4617-9328-B36CA3F28D00}");

// The item record that IdkProjectItem::GetInfo fills. The name is a BSTR, the block one of the
// COM task allocator; FreeProjectItemInfo frees both.
struct ProjectItemInfo {
  std::uint32_t size;
  BSTR name;
  GUID provider;
  std::uint32_t number;
  GUID itemClass;
  void* block;
  std::uint32_t blockCount;
};
static_assert(sizeof(void*) != 4 || sizeof(ProjectItemInfo) == 52);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, name) == 4);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, provider) == 8);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, number) == 24);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, itemClass) == 28);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, block) == 44);
static_assert(sizeof(void*) != 4 || offsetof(ProjectItemInfo, blockCount) == 48);
static_assert(sizeof(void*) != 8 || sizeof(ProjectItemInfo) == 72);
static_assert(sizeof(void*) != 8 || offsetof(ProjectItemInfo, name) == 8);
static_assert(sizeof(void*) != 8 || offsetof(ProjectItemInfo, itemClass) == 36);
static_assert(sizeof(void*) != 8 || offsetof(ProjectItemInfo, block) == 56);
static_assert(sizeof(void*) != 8 || offsetof(ProjectItemInfo, blockCount) == 64);

// The empty form: its own size, null pointers, zero words and null GUIDs.
inline ProjectItemInfo EmptyProjectItemInfo() {
  ProjectItemInfo info{};
  info.size = sizeof(ProjectItemInfo);
  return info;
}
// Frees the name and the block when set and returns the record to its empty form.
inline void FreeProjectItemInfo(ProjectItemInfo& info) {
  if (info.name) dk::com::SysFreeString(info.name);
  if (info.block) dk::com::CoTaskFree(info.block);
  info = EmptyProjectItemInfo();
}

struct IdkProject;
struct IdkProjectItem;

struct IdkServiceProvider : IUnknown {
  DK_PROJECT_METHOD(QueryService, const GUID* service, const IID* iid, void** out);
};

struct IdkUIServices : IUnknown {
  DK_PROJECT_RESERVED(3);
  DK_PROJECT_RESERVED(4);
  DK_PROJECT_RESERVED(5);
  DK_PROJECT_RESERVED(6);
  DK_PROJECT_RESERVED(7);
  DK_PROJECT_RESERVED(8);
  DK_PROJECT_RESERVED(9);
  DK_PROJECT_RESERVED(10);
  DK_PROJECT_RESERVED(11);
  DK_PROJECT_RESERVED(12);
  DK_PROJECT_RESERVED(13);
  DK_PROJECT_RESERVED(14);
  DK_PROJECT_RESERVED(15);
  DK_PROJECT_RESERVED(16);
  DK_PROJECT_RESERVED(17);
  DK_PROJECT_RESERVED(18);
  DK_PROJECT_RESERVED(19);
  DK_PROJECT_RESERVED(20);
  DK_PROJECT_RESERVED(21);
  DK_PROJECT_RESERVED(22);
  DK_PROJECT_RESERVED(23);
  DK_PROJECT_RESERVED(24);
  DK_PROJECT_RESERVED(25);
  DK_PROJECT_RESERVED(26);
  DK_PROJECT_RESERVED(27);
  DK_PROJECT_RESERVED(28);
  DK_PROJECT_RESERVED(29);
  DK_PROJECT_RESERVED(30);
  DK_PROJECT_RESERVED(31);
  DK_PROJECT_RESERVED(32);
  DK_PROJECT_RESERVED(33);
  // *out = the Qt thread host, counted; requester is the provider object or null.
  DK_PROJECT_METHOD(GetLoomhost, ILoomhost** out, IUnknown* requester);
};

struct IdkProjectServices : IUnknown {
  // *out = the project item the moniker names, counted.
  DK_PROJECT_METHOD(ItemFromMoniker, pz::CKVIM moniker, IdkProjectItem** out);
  // *out = an object answering IdkVI for the program at the full path, counted.
  DK_PROJECT_METHOD(OpenVI, const char16_t* path, IUnknown** out);
};

// An opened host program: inputs and outputs by terminal number.
struct IdkVI : IUnknown {
  DK_PROJECT_RESERVED(3);
  DK_PROJECT_RESERVED(4);
  DK_PROJECT_RESERVED(5);
  DK_PROJECT_METHOD(GetBoolean, std::int32_t terminal, std::int32_t* out);
  DK_PROJECT_METHOD(GetInteger, std::int32_t terminal, std::int32_t* out);
  // *data: a block of the COM task allocator that the caller frees.
  DK_PROJECT_METHOD(GetBytes, std::int32_t terminal, void** data, std::int32_t* size);
  DK_PROJECT_METHOD(GetString, std::int32_t terminal, BSTR* out);
  // *array: a task-allocator block of BSTRs; the caller frees every text and the array.
  DK_PROJECT_METHOD(GetStringArray, std::int32_t terminal, BSTR** array, std::uint32_t* count);
  DK_PROJECT_RESERVED(11);
  DK_PROJECT_RESERVED(12);
  DK_PROJECT_RESERVED(13);
  DK_PROJECT_RESERVED(14);
  // text: terminated, in the ANSI code page; flags: 0.
  DK_PROJECT_METHOD(SetString, std::int32_t terminal, const char* text, std::int32_t flags);
  DK_PROJECT_RESERVED(16);
  DK_PROJECT_RESERVED(17);
  DK_PROJECT_METHOD(SetBytes, std::int32_t terminal, std::int32_t size, const void* data);
  DK_PROJECT_RESERVED(19);
  DK_PROJECT_RESERVED(20);
  // mode: 1; owner: the native window the program's dialog belongs to, or null.
  DK_PROJECT_METHOD(Run, std::int32_t mode, void* owner);
};

struct IdkDispatchState : IUnknown {
  DK_PROJECT_METHOD(MustDispatch, std::int32_t* out);
};

struct IdkProjectCallback : IUnknown {
  // The dispatched operation may run now on item (the host's item, or null).
  DK_PROJECT_METHOD(Completed, IdkProjectItem* item);
};

struct IdkProjectDispatch : IUnknown {
  // Accepting (a result that is not negative) promises one Completed call; flags: 1.
  DK_PROJECT_METHOD(Dispatch, IdkProjectCallback* callback, IdkProjectItem* item,
                    std::int32_t flags);
};

struct IdkEnumProjectItems : IUnknown {
  // S_OK when count items were delivered (counted), S_FALSE when fewer.
  DK_PROJECT_METHOD(Next, std::uint32_t count, IdkProjectItem** out, std::uint32_t* fetched);
  DK_PROJECT_METHOD(Skip, std::uint32_t count);
  DK_PROJECT_METHOD(Reset);
  DK_PROJECT_METHOD(Clone, IdkEnumProjectItems** out);
};

struct IdkProjectItem : IUnknown {
  DK_PROJECT_METHOD(GetInfo, ProjectItemInfo* out);
  DK_PROJECT_METHOD(GetName, BSTR* out);
  // *out = the parent, counted; the top of the tree (the nameless root) has none and fails.
  DK_PROJECT_METHOD(GetParent, IdkProjectItem** out);
  DK_PROJECT_METHOD(GetChildren, IdkEnumProjectItems** out);
  DK_PROJECT_METHOD(GetProject, IdkProject** out);
};

struct IdkProjectItemState : IUnknown {
  DK_PROJECT_METHOD(GetProject, IdkProject** out);
  // *out nonzero: the item has left its project.
  DK_PROJECT_METHOD(IsDetached, std::int32_t* out);
};

struct IdkVariableObject : IUnknown {
  DK_PROJECT_METHOD(GetVariable, DkVariableHandle* out);
};

struct IdkPropertyBagSource : IUnknown {
  // *out = the item's property bag, counted; S_OK with null when it has none.
  DK_PROJECT_METHOD(GetPropertyBag, IUnknown** out);
};

struct IdkProject : IUnknown {
  DK_PROJECT_METHOD(GetDispatchState, IdkDispatchState** out);
  // *out = the object behind the item the record describes, counted.
  DK_PROJECT_METHOD(GetItemObject, const ProjectItemInfo* record, IUnknown** out);
  // reserved1 and reserved2: 0.
  DK_PROJECT_METHOD(AddItemObserver, IUnknown* observer, std::uint32_t reserved1,
                    std::uint32_t reserved2, std::uint32_t* cookie);
  DK_PROJECT_METHOD(RemoveItemObserver, std::uint32_t cookie);
};

// Kinds of a change record.
inline constexpr std::uint32_t kChangeAdded = 2;
inline constexpr std::uint32_t kChangeRenamed = 8;
inline constexpr std::uint32_t kChangeMoved = 16;
inline constexpr std::uint32_t kChangeProperty = 32;

struct IdkProjectItemChange : IUnknown {
  DK_PROJECT_METHOD(GetKind, std::uint32_t* out);
  DK_PROJECT_METHOD(GetItem, IdkProjectItem** out);
  DK_PROJECT_RESERVED(5);
  DK_PROJECT_RESERVED(6);
  DK_PROJECT_RESERVED(7);
  DK_PROJECT_RESERVED(8);
  // Two host strings (the property's name first), freed by the caller.
  DK_PROJECT_METHOD(GetProperty, BSTR* name, BSTR* second);
};

struct IdkProjectItemObserver : IUnknown {
  DK_PROJECT_METHOD(ItemsChanged, std::uint32_t count, IdkProjectItem** items,
                    std::uint32_t deletedCount, IdkProjectItem** deleted,
                    std::uint32_t changeCount, IdkProjectItemChange** changes);
};

// Implemented by the plug-in's provider.
struct IdkProjectProvider : IUnknown {
  DK_PROJECT_METHOD(AttachProject, IdkProject* project);
  DK_PROJECT_METHOD(AttachProject2, IdkProject* project);
  DK_PROJECT_METHOD(Reserved5, std::uint32_t a);
  DK_PROJECT_METHOD(DetachProject, IdkProject* project);
  DK_PROJECT_METHOD(Reserved7, std::uint32_t a);
  DK_PROJECT_METHOD(Reserved8, std::uint32_t a, std::uint32_t b);
};

// The host object behind an item UI's item.
struct IdkItemHostObject : IUnknown {
  DK_PROJECT_RESERVED(3);
  DK_PROJECT_RESERVED(4);
  DK_PROJECT_RESERVED(5);
  // *out = the project item, counted, or null.
  DK_PROJECT_METHOD(GetProjectItem, IdkProjectItem** out);
};

#undef DK_PROJECT_RESERVED
#undef DK_PROJECT_METHOD

}  // namespace dk::project
