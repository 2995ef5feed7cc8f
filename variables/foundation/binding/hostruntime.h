// The host run-time functions that the variable libraries bind by name: their types and
// signatures, shared by the bound cells and by any host that defines them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dktypes.h"

namespace kv::hbq::dk::host {

// A host variant, made by HBQFlexToDkVar and freed by DkVariantDestroy; opaque here.
struct DkVariant;
// The reference of a host user event.
using UserEventRef = std::uint32_t;
// A cleanup procedure: called with its data when the host cleans up the calling program;
// answers 0.
using CleanupProc = std::int32_t (*)(void* data);

// Modes of RTSetCleanupProc.
inline constexpr std::int32_t kCleanupRemove = 0;
inline constexpr std::int32_t kCleanupInstall = 2;
// The numeric type code of unsigned 8-bit elements, as NumericArrayResize takes it.
inline constexpr std::int32_t kUInt8Type = 5;

// Signatures, with the C calling convention; results of MgErr type are 0 for success.
using DSNewHandleFn = UHandle(uint32 size);
using DSNewHClrFn = UHandle(uint32 size);
using DSSetHandleSizeFn = MgErr(UHandle handle, uint32 size);
using DSCheckHandleFn = MgErr(UHandle handle);
using DSDisposeHandleFn = MgErr(UHandle handle);
using DSNewPClrFn = UPtr(uint32 size);
using DSDisposePtrFn = MgErr(void* pointer);
using MoveBlockFn = void(const void* source, void* destination, std::size_t count);
using StrLenFn = int32(ConstCStr text);
// Seconds since 1 January 1904 UTC.
using GetFloat64TimeFn = void(double* out);
// Resizes *handle (made when null) to hold count elements of the type after numDims 32-bit
// dimension sizes; the handle may be replaced.
using NumericArrayResizeFn = MgErr(std::int32_t typeCode, std::int32_t numDims,
                                   UHandle* handle, std::size_t count);
// 0: *result holds the machine name that the alias stands for; otherwise *result stays.
using ResolveMachineAliasProgrammaticFn = MgErr(void* context, LStrHandle alias,
                                                LStrHandle* result);
// Nonzero: *text holds the error's text, in a handle that the caller frees.
using GGetOneErrorCodeFn = std::int32_t(std::int32_t errorCode, LStrHandle* text);
// 0: *variant is a new host variant of the FlexData block, owned by the caller.
using HBQFlexToDkVarFn = MgErr(const void* flexData, std::int32_t size, DkVariant** variant);
using DkVarToHBQFlexFn = MgErr(const DkVariant* variant, UHandle* flexData);
using DkVariantDestroyFn = MgErr(DkVariant* variant);
// Nonzero: not posted. The host copies the data during the call.
using PostDKUserEventFn = MgErr(UserEventRef event, void* data);
using RTSetCleanupProcFn = std::int32_t(CleanupProc procedure, void* data, std::int32_t mode);
// A reference-counted COM-style object of the class, or null.
using CreateDKClassInstanceFn = void*(std::int32_t classNumber);

}  // namespace kv::hbq::dk::host
