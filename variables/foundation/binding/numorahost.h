// NumoraFront's bound host functions: its host module is found at the first resolution (the
// main program or a loaded dkrt.dll) and kept until SetDKRTModule replaces it.
#pragma once

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"

namespace kv::hbq::dk::numora {

extern HostBinding gBinding;

extern HostFunction<host::MoveBlockFn> MoveBlock;
extern HostFunction<host::DSNewHandleFn> DSNewHandle;
extern HostFunction<host::DSSetHandleSizeFn> DSSetHandleSize;
extern HostFunction<host::DSCheckHandleFn> DSCheckHandle;
extern HostFunction<host::DSDisposeHandleFn> DSDisposeHandle;

}  // namespace kv::hbq::dk::numora
