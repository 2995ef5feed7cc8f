// FloatingPointConstantsService Start and Stop: the NaN and infinity constants.
#include "numeric/floatsupport.h"
#include "services/services.h"

MgErr FloatingPointConstantsService::Start() {
  SetFloatingPointConstants();
  return kNoErr;
}

MgErr FloatingPointConstantsService::Stop() { return kNoErr; }
