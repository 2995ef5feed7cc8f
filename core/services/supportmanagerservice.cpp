// SupportManagerService Start and Stop: the C library's locale, the floating-point unit, the
// shared constants, the decimal separator and the random generator.
#include <clocale>

#include "format/printf.h"
#include "format/supportsettings.h"
#include "numeric/floatsupport.h"
#include "numeric/random.h"
#include "services/services.h"

MgErr SupportManagerService::Start() {
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_TIME, "");
  InitFloatingPointUnit();
  FillPowersOfTen();
  if (CreateSupportConstants() != kNoErr) return kMemFullErr;
  SetDefaultDecimalSeparator(ReadDecimalSeparatorSetting());
  return StartRandomGenerator();
}

MgErr SupportManagerService::Stop() {
  StopRandomGenerator();
  ReleaseSupportConstants();
  return kNoErr;
}
