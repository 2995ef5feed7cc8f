// FileManagerService Start and Stop.
#include "services/services.h"

MgErr FileManagerService::Start() { return kNoErr; }

MgErr FileManagerService::Stop() { return kNoErr; }
