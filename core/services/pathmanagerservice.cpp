// PathManagerService Start and Stop: the path element store and its two leak trackers.
#include "diagnostics/alloctracker.h"
#include "paths/pathstore.h"
#include "diagnostics/leakinfo.h"
#include "services/services.h"

namespace {
// Holds the service's own allocation tracker. It is null before the first Start and again after
// Stop, so a second Start keeps the tracker already running.
AllocTracker* gServiceTracker = nullptr;
}

MgErr PathManagerService::Start() {
  if (!gServiceTracker) gServiceTracker = NewAllocTracker();
  const MgErr err = StoreStart();
  // The store's tracker is made only when the store started with kNoErr and has none yet; on a
  // failed start the store's error is returned and the service tracker stays in place.
  if (err == kNoErr && !StoreTracker()) SetStoreTracker(NewAllocTracker());
  return err;
}

MgErr PathManagerService::Stop() {
  if (gServiceTracker) {
    DumpLeakInfo(gServiceTracker, 0, "Path Leaks", "dkpathleaks.txt");
    DeleteAllocTracker(gServiceTracker);
    gServiceTracker = nullptr;
  }
  if (AllocTracker* tracker = StoreTracker()) {
    // The tracker is detached from the store before its leaks are dumped and it is deleted, so the
    // store never holds a deleted tracker.
    SetStoreTracker(nullptr);
    DumpLeakInfo(tracker, 0, "Path Leaks", "dkpathleaks.txt");
    DeleteAllocTracker(tracker);
  }
  const MgErr err = StoreShutdown();
  // The tree lock is destroyed whatever StoreShutdown returned; its error is still what Stop
  // reports.
  StoreDestroyTreeLock();
  return err;
}
