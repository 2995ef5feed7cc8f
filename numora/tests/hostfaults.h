// A host memory that counts its live handles and can fail one chosen request.
#pragma once

#include "hostmemory.h"

namespace numora::testing {

// Over the manager core's handles. Not for use from several threads at once.
const HostMemory& FaultyMemory();

// Handles made through FaultyMemory and not yet disposed.
int32 LiveHandles();

// Requests to make or resize a handle, counted from 0 since the last call: the one numbered
// `index` fails as if memory were short (-1: none fails).
void FailRequest(int32 index);
// Requests counted since the last FailRequest.
int32 RequestCount();

}  // namespace numora::testing
