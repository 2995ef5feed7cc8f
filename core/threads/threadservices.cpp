// Start and Stop of ThEventService, ThMutexService and ProtectedAtomicOperationsService.
#include <atomic>

#include "diagnostics/alloctracker.h"
#include "diagnostics/leakinfo.h"
#include "services/services.h"
#include "threads/processorinfo.h"
#include "threads/thmutexrec.h"

namespace {

// Recorded at Start; nothing in the system reads it.
constinit std::atomic<bool> gProcessorIs586{false};

// Installs a new tracker unless one runs already.
void StartTracker(AllocTracker* (*exchange)(AllocTracker*)) {
  // The new tracker is made before the exchange, so the slot is never left empty. If the exchange
  // hands back a tracker that was already installed, that one is put back and the new one is
  // deleted, leaving the running tracker untouched.
  AllocTracker* tracker = NewAllocTracker();
  if (AllocTracker* old = exchange(tracker)) {
    exchange(old);
    DeleteAllocTracker(tracker);
  }
}

void StopTracker(AllocTracker* (*exchange)(AllocTracker*), const char* title, const char* file) {
  // The tracker is taken out first, so nothing more is recorded into it while its leaks are
  // written and it is deleted. With no tracker installed, Stop does nothing.
  AllocTracker* tracker = exchange(nullptr);
  if (!tracker) return;
  DumpLeakInfo(tracker, 1, title, file);
  DeleteAllocTracker(tracker);
}

}  // namespace

MgErr ThEventService::Start() {
  StartTracker(&dk::threads::ExchangeEventTracker);
  return kNoErr;
}

MgErr ThEventService::Stop() {
  StopTracker(&dk::threads::ExchangeEventTracker, "Event Leaks", "dkEventLeaks.txt");
  return kNoErr;
}

MgErr ThMutexService::Start() {
  StartTracker(&dk::threads::ExchangeMutexTracker);
  return kNoErr;
}

MgErr ThMutexService::Stop() {
  StopTracker(&dk::threads::ExchangeMutexTracker, "Mutex Leaks", "dkMutexLeaks.txt");
  return kNoErr;
}

MgErr ProtectedAtomicOperationsService::Start() {
  // Only the processor report is kept, so this service's Stop has nothing to undo.
  gProcessorIs586.store(dk::platform::ProcessorReportedAs586());
  return kNoErr;
}

MgErr ProtectedAtomicOperationsService::Stop() { return kNoErr; }
