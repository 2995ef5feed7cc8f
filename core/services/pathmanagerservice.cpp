// PathManagerService Start and Stop.
#include "services/services.h"

MgErr PathManagerService::Start() { return kNoErr; }

MgErr PathManagerService::Stop() { return kNoErr; }
