// Gridedit's host module: the engine that SetDKRTModule names, else the main program or a
// loaded dkrt.dll, else a loaded dkffrt.dll, asked afresh at every resolution.
#pragma once

#include "binding/hostbinding.h"

namespace dk::gridedit {

kv::hbq::dk::HostBinding& HostModule();

}  // namespace dk::gridedit
