// Windows: the processor type of GetSystemInfo.
#include <windows.h>

#include "threads/processorinfo.h"

namespace dk::platform {
bool ProcessorReportedAs586() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwProcessorType == PROCESSOR_INTEL_PENTIUM;
}
}  // namespace dk::platform
