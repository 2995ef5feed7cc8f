// ResourceManagerService Start and Stop.
#include "services/services.h"

MgErr ResourceManagerService::Start() { return kNoErr; }

MgErr ResourceManagerService::Stop() { return kNoErr; }
