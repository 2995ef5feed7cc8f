// AllocTracker without its live-block state: the allocators call it at every allocation
// and free, and each call is a no-op while no state exists.
#include "diagnostics/alloctracker.h"

#include <new>

AllocTracker::~AllocTracker() { Shutdown(); }

void AllocTracker::Start(int32 framesToSkip) { framesToSkip_ = framesToSkip; }

void AllocTracker::Shutdown() {}

void AllocTracker::Record(const void*, size_t, const char*, int32) {}

void AllocTracker::Forget(const void*) {}

int32 AllocTracker::Count() const { return 0; }

void AllocTracker::Report(TrackerOutputProc, void*, const char*, bool) {}

void AllocTracker::ReportOne(TrackerOutputProc, void*, const void*, bool) {}

bool AllocTracker::Contains(const void*) const { return false; }

AllocTracker* NewAllocTracker(int32 framesToSkip) {
  // Trackers come from the plain heap so that tracking never recurses into the allocators.
  auto* tracker = new (std::nothrow) AllocTracker;
  if (tracker) tracker->Start(framesToSkip);
  return tracker;
}

void DeleteAllocTracker(AllocTracker* tracker) { delete tracker; }
