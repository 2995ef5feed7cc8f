// The stand-in engine's record of calls and the failures it is told to inject.
#pragma once

#include <optional>

#include "base/dktypes.h"

namespace dkrt {

// Counts a call of the named host function; answers the result it must fail with, when a
// failure was injected for this call.
std::optional<int32> RecordCall(const char* name);
void ResetRecorder();

}  // namespace dkrt
