// exlaunch's bound host functions: resolved in the engine its start-up chose, else in the
// main program or a loaded dkrt.dll or dkffrt.dll.
#pragma once

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"
#include "engine/engineentry.h"

namespace dk::shells::exlaunch {

using kv::hbq::dk::HostBinding;
using kv::hbq::dk::HostFunction;
namespace host = kv::hbq::dk::host;

extern HostBinding gBinding;

extern HostFunction<WaitDKDLLReadyFn> WaitDKDLLReady;
extern HostFunction<UninitDKClientFn> UninitDKClient;
extern HostFunction<ReserveEPDSFn> ReserveEPDS;
extern HostFunction<ReleaseThreadECFn> ReleaseThreadEC;
extern HostFunction<ReleaseEPDSFn> ReleaseEPDS;
extern HostFunction<InitDKClientFn> InitDKClient;
extern HostFunction<CallVIFromDllFn> CallVIFromDll;
extern HostFunction<host::MoveBlockFn> MoveBlock;
extern HostFunction<host::DSSetHandleSizeFn> DSSetHandleSize;
extern HostFunction<host::DSNewHClrFn> DSNewHClr;
extern HostFunction<host::StrLenFn> StrLen;

}  // namespace dk::shells::exlaunch
