// The memory-full recorder: remembers the byte count of the first request the data zone
// could not satisfy.
#pragma once

#include "base/dktypes.h"

// Creates the recorder's lock and makes RecordMemoryFull the memory-full procedure.
void InstallMemoryFullRecorder();
// The memory-full procedure: records size when nothing is recorded yet.
void RecordMemoryFull(uint32 size);
// The recorded size: 0 until a request has failed since the recorder was installed.
uint32 RecordedMemoryFullSize();

namespace dk::services::testing {
// Forgets the recorded size (the product never does: its recorded size never returns to 0).
void ForgetRecordedMemoryFull();
}
