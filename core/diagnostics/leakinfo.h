// DumpLeakInfo: the leak report a manager writes from its tracker when it stops.
#pragma once

#include "base/dktypes.h"

class AllocTracker;

// When the tracker holds more live blocks than the allowance, lists them in fileName in the
// temporary folder; either way, a severity-0 summary goes to the debug output.
void DumpLeakInfo(AllocTracker* tracker, int32 allowance, const char* title, const char* fileName);
