// ResourceManagerService Start and Stop.
#include "resources/resmanager.h"
#include "services/services.h"

MgErr ResourceManagerService::Start() { return StartResourceManager(); }

// Stop reports kNoErr whatever StopResourceManager does.
MgErr ResourceManagerService::Stop() {
  StopResourceManager();
  return kNoErr;
}
