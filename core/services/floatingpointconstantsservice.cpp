// FloatingPointConstantsService Start and Stop.
#include "services/services.h"

MgErr FloatingPointConstantsService::Start() { return kNoErr; }

MgErr FloatingPointConstantsService::Stop() { return kNoErr; }
