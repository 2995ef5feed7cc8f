// The host run-time functions that the external-code modules and the application shells call:
// their types and signatures, shared by the modules' bound cells and by any host that
// defines them. Functions with a body in the manager core keep the core's declarations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dktypes.h"

namespace dk::codeshell::rt {

// A host occurrence, fired with Occur and waited on by the host.
using Occurrence = uint32;
// An element of a host object list: a handle, or a refnum widened to the handle's size.
using ObjListElement = void*;

// A host object list: its element count, then the elements. Natively the elements are
// pointer-sized and start at the first pointer-aligned offset.
struct ObjList {
  int32 count;
  ObjListElement elements[1];
};
inline constexpr std::size_t kObjListElementsOffset = offsetof(ObjList, elements);
static_assert(sizeof(void*) != 4 || kObjListElementsOffset == 4);

// A one-dimensional host array: its element count, then the elements, each at its natural
// alignment (the host's arrays of 32-bit values and of handles).
template <typename T>
struct Array1D {
  int32 dimSize;
  T elements[1];
};
template <typename T>
using Array1DHandle = Array1D<T>**;

// The position and index that name the end of an object list.
inline constexpr int32 kObjListEnd = 0x7FFFFFFF;

// GetSetDKInfo selectors; 3 answers the calling node's type descriptor.
inline constexpr int32 kGetDataSpace = 0;
inline constexpr int32 kSetDataSpace = 1;
inline constexpr int32 kNodeTypeDescriptor = 3;
inline constexpr int32 kInstanceData = 4;

// Application-zone handles, used like the data zone's.
using AZNewHClrFn = UHandle(uint32 size);
using AZSetHandleSizeFn = MgErr(UHandle handle, uint32 size);
using AZDisposeHandleFn = MgErr(UHandle handle);
// Inserts at position (kObjListEnd or beyond the count: at the end).
using HObjListInsertFn = MgErr(UHandle list, ObjListElement element, int32 position);
// Takes out the element at index (kObjListEnd: the last); none when there is no such element.
using HObjListDeleteFn = ObjListElement(UHandle list, int32 index);
// The element's index, negative when absent.
using HObjListSearchFn = int32(UHandle list, ObjListElement element);
// Nonzero when the element was in the list; it is removed.
using HObjListSearchDeleteFn = int32(UHandle list, ObjListElement element);
// Fires the occurrence; 1 when it no longer exists.
using OccurFn = MgErr(Occurrence occurrence);
// Resizes *array (made when none) to count elements of the element type, after dimensions
// 32-bit dimension sizes; new room is zero-filled.
using SetArraySizeFn = MgErr(const void* elementType, int32 offset, int32 dimensions, UHandle* array,
                             int32 count);
using LStrCmpFn = int32(const LStr* a, const LStr* b);
// *destination is made, or resized, to hold a copy of source (none: the empty string).
using CopyStringFn = MgErr(LStrHandle source, LStrHandle* destination);
// *handle is replaced by a new handle holding a copy of its block.
using DSHandToHandFn = MgErr(UHandle* handle);
using GetSetDKInfoFn = uintptr_t(int32 selector, uintptr_t value);
using DBPrintfFn = int32(const char* format, ...);

// The engine entries that the application shells call.
struct ExportedVIList;
struct ReservedDataSpace;
using DLLWinMainFn = int32(void* instance, const char* commandLine);
inline constexpr int32 kDKRTTableSlots = 1731;
using InitDKClientFn = int32(uint32* client, int32 one, ExportedVIList* programs);
using UninitDKClientFn = void(uint32 client);
using WaitDKDLLReadyFn = int32(uint32 client, char* text, int32 textLength);
using ReserveEPDSFn = int32(int32 program, uint32 client, ReservedDataSpace* space);
using CallVIFromDllFn = int32(int32 program, uint32 client, ReservedDataSpace* space);
using ReleaseEPDSFn = int32(int32 program, uint32 client, ReservedDataSpace* space);
using ReleaseThreadECFn = void();

}  // namespace dk::codeshell::rt
