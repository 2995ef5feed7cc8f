// DBGService Start and Stop.
#include "services/services.h"

MgErr DBGService::Start() { return kNoErr; }

MgErr DBGService::Stop() { return kNoErr; }
