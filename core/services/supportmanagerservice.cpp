// SupportManagerService Start and Stop: the random generator's seed and mutex, and the
// local-time lock.
#include "numeric/random.h"
#include "services/services.h"
#include "time/timetext.h"

MgErr SupportManagerService::Start() {
  StartTimeSupport();
  return StartRandomGenerator();
}

MgErr SupportManagerService::Stop() {
  StopRandomGenerator();
  StopTimeSupport();
  return kNoErr;
}
