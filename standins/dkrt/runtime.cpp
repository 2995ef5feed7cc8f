// The stand-in engine's own functions: the start of the manager core's data zone that serves
// its handle calls, and array resizing.
#include <cstring>
#include <limits>
#include <type_traits>

#include "binding/hostruntime.h"
#include "cookies/cookies.h"
#include "memory/memory.h"
#include "numeric/numtypes.h"
#include "recorder.h"
#include "numeric/sortsearch.h"
#include "services/services.h"
#include "strings/cstr.h"
#include "threads/thmutex.h"

namespace {

using namespace kv::hbq::dk;

// The engine's handle calls need the data zone from the moment it is loaded until it is
// unloaded, when the zone and every handle left in it are given back.
struct DataZone {
  MgErr started = gMemoryManagerService.Start();
  ~DataZone() {
    if (started == kNoErr) gMemoryManagerService.Stop();
  }
};
const DataZone gDataZone;

}  // namespace

// The host functions whose bodies are the manager core's own: referencing them here links
// them into the engine, whose export list names them.
extern const void* const gCoreHostFunctions[];
const void* const gCoreHostFunctions[] = {
    reinterpret_cast<const void*>(&DSNewHandle),     reinterpret_cast<const void*>(&DSNewHClr),
    reinterpret_cast<const void*>(&DSSetHandleSize), reinterpret_cast<const void*>(&DSCheckHandle),
    reinterpret_cast<const void*>(&DSDisposeHandle), reinterpret_cast<const void*>(&DSNewPClr),
    reinterpret_cast<const void*>(&DSDisposePtr),    reinterpret_cast<const void*>(&MoveBlock),
    reinterpret_cast<const void*>(&StrLen),          reinterpret_cast<const void*>(&BinSearch),
    reinterpret_cast<const void*>(&ThMutexCreate),   reinterpret_cast<const void*>(&ThMutexDestroy),
    reinterpret_cast<const void*>(&ThMutexAcquire),  reinterpret_cast<const void*>(&ThMutexRelease),
    reinterpret_cast<const void*>(&MCNewBigJar),     reinterpret_cast<const void*>(&MCNewCookie),
    reinterpret_cast<const void*>(&MCDisposeCookie), reinterpret_cast<const void*>(&MCDisposeJar),
    reinterpret_cast<const void*>(&MCIsACookie),     reinterpret_cast<const void*>(&MCGetCookieInfoPtr),
    reinterpret_cast<const void*>(&MCGetCookieList),
};

extern "C" {

MgErr NumericArrayResize(int32 typeCode, int32 numDims, UHandle* handle, size_t count) {
  if (auto failure = dkrt::RecordCall("NumericArrayResize")) return *failure;
  if (gDataZone.started != kNoErr) return kMemFullErr;
  if (!handle || numDims < 1 || !IsNumericType(typeCode)) return kArgErr;
  size_t elementSize = static_cast<size_t>(NumSize(typeCode));
  size_t header = static_cast<size_t>(numDims) * sizeof(int32);
  constexpr size_t kMax = std::numeric_limits<uint32>::max();
  if (header > kMax || count > (kMax - header) / elementSize) return kMemFullErr;
  uint32 size = static_cast<uint32>(header + count * elementSize);
  if (!*handle) {
    *handle = DSNewHandle(size);
    return *handle ? kNoErr : kMemFullErr;
  }
  return DSSetHandleSize(*handle, size);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(NumericArrayResize), host::NumericArrayResizeFn>);
static_assert(std::is_same_v<decltype(DSNewHClr), host::DSNewHClrFn>);
static_assert(std::is_same_v<decltype(DSDisposeHandle), host::DSDisposeHandleFn>);
static_assert(std::is_same_v<decltype(DSDisposePtr), host::DSDisposePtrFn>);
static_assert(std::is_same_v<decltype(MoveBlock), host::MoveBlockFn>);
