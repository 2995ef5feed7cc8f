// What the operating system reports about the processor.
#pragma once

namespace dk::platform {
// Whether the system reports the processor as type 586 (a Pentium-class x86).
bool ProcessorReportedAs586();
}
