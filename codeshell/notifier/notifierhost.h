// The host functions that only the notifier binds, in the notifier's own cells.
#pragma once

#include "binding/hostruntime.h"
#include "shell/hostcalls.h"

namespace dk::codeshell::host {

extern HostFunction<core::GetFloat64TimeFn> GetFloat64Time;
extern HostFunction<core::DSNewPClrFn> DSNewPClr;
extern HostFunction<core::DSDisposePtrFn> DSDisposePtr;

}  // namespace dk::codeshell::host
