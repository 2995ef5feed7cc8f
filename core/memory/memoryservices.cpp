// Start and Stop of MemoryManagerService and TrackedMallocFreeService.
#include "memory/datazone.h"
#include "services/services.h"

// A second Start while the zone exists changes nothing.
MgErr MemoryManagerService::Start() { return dk::memory::StartZone(); }

MgErr MemoryManagerService::Stop() {
  dk::memory::StopZone();
  return kNoErr;
}

MgErr TrackedMallocFreeService::Start() {
  dk::memory::StartTrackedAllocation();
  return kNoErr;
}

MgErr TrackedMallocFreeService::Stop() {
  dk::memory::StopTrackedAllocation();
  return kNoErr;
}
