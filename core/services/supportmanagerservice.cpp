// SupportManagerService Start and Stop: the random generator's seed and mutex.
#include "numeric/random.h"
#include "services/services.h"

MgErr SupportManagerService::Start() { return StartRandomGenerator(); }

MgErr SupportManagerService::Stop() {
  StopRandomGenerator();
  return kNoErr;
}
