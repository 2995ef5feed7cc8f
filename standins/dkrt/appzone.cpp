// The engine's application zone: handles kept in the data zone but told apart from its
// handles, so that a handle freed through the wrong zone is refused and shows as a leak.
#include <mutex>
#include <set>
#include <type_traits>

#include "dkrt_testing.h"
#include "memory/memory.h"
#include "recorder.h"
#include "shell/runtimecalls.h"

namespace {

struct AppZone {
  std::mutex lock;
  std::set<UHandle> handles;
};

AppZone& Zone() {
  static AppZone zone;
  return zone;
}

UHandle Adopt(UHandle handle) {
  if (handle) {
    AppZone& zone = Zone();
    std::lock_guard<std::mutex> guard(zone.lock);
    zone.handles.insert(handle);
  }
  return handle;
}

bool InZone(UHandle handle) {
  AppZone& zone = Zone();
  std::lock_guard<std::mutex> guard(zone.lock);
  return zone.handles.count(handle) != 0;
}

}  // namespace

extern "C" {

UHandle AZNewHandle(uint32 size) {
  if (dkrt::RecordCall("AZNewHandle")) return nullptr;
  return Adopt(DSNewHandle(size));
}

UHandle AZNewHClr(uint32 size) {
  if (dkrt::RecordCall("AZNewHClr")) return nullptr;
  return Adopt(DSNewHClr(size));
}

MgErr AZSetHandleSize(UHandle handle, uint32 size) {
  if (auto failure = dkrt::RecordCall("AZSetHandleSize")) return *failure;
  if (!InZone(handle)) return kNotAHandleErr;
  return DSSetHandleSize(handle, size);
}

// None is no error; a handle of another zone is refused and stays as it is.
MgErr AZDisposeHandle(UHandle handle) {
  if (auto failure = dkrt::RecordCall("AZDisposeHandle")) return *failure;
  if (!handle) return kNoErr;
  {
    AppZone& zone = Zone();
    std::lock_guard<std::mutex> guard(zone.lock);
    if (!zone.handles.erase(handle)) return kNotAHandleErr;
  }
  return DSDisposeHandle(handle);
}

int32 DkrtTest_LiveAppHandles() {
  AppZone& zone = Zone();
  std::lock_guard<std::mutex> guard(zone.lock);
  return static_cast<int32>(zone.handles.size());
}

}  // extern "C"

namespace rt = dk::codeshell::rt;
static_assert(std::is_same_v<decltype(AZNewHClr), rt::AZNewHClrFn>);
static_assert(std::is_same_v<decltype(AZSetHandleSize), rt::AZSetHandleSizeFn>);
static_assert(std::is_same_v<decltype(AZDisposeHandle), rt::AZDisposeHandleFn>);
