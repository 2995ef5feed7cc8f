// The engine's version mark, compiled into each engine with that engine's version text.
#include "base/dktypes.h"

#ifndef DKRT_VERSION_TEXT
#define DKRT_VERSION_TEXT "8.6"
#endif

extern "C" {
// Points to the version text by which built libraries tell an engine of their version.
extern const char* const gDKRTVersion;
const char* const gDKRTVersion = DKRT_VERSION_TEXT;
}
