// SupportManagerService Start and Stop: the C library's locale, the floating-point unit, the
// time support and the locale information, the shared constants, the decimal separator and the random generator.
#include <clocale>

#include "format/localeinfo.h"
#include "format/printf.h"
#include "format/supportsettings.h"
#include "numeric/floatsupport.h"
#include "numeric/random.h"
#include "services/services.h"
#include "time/timetext.h"

MgErr SupportManagerService::Start() {
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_TIME, "");
  InitFloatingPointUnit();
  FillPowersOfTen();
  StartTimeSupport();
  // The names and formats of the locale: the load keeps defaults for what it cannot read,
  // and nothing here depends on its result.
  LocaleInfoStart();
  if (CreateSupportConstants() != kNoErr) return kMemFullErr;
  SetDefaultDecimalSeparator(ReadDecimalSeparatorSetting());
  return StartRandomGenerator();
}

MgErr SupportManagerService::Stop() {
  StopTimeSupport();
  LocaleInfoRelease();
  StopRandomGenerator();
  ReleaseSupportConstants();
  return kNoErr;
}
