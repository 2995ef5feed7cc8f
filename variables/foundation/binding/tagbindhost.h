// Tagbind's bound host functions: its host module is the one stored with SetDKRTModule, else
// the main program or a loaded dkrt.dll, asked afresh at each resolution.
#pragma once

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"

namespace kv::hbq::dk::tagbind {

extern HostBinding gBinding;

extern HostFunction<host::DSDisposeHandleFn> DSDisposeHandle;
extern HostFunction<host::ResolveMachineAliasProgrammaticFn> ResolveMachineAliasProgrammatic;
extern HostFunction<host::DSNewHClrFn> DSNewHClr;
extern HostFunction<host::DkVariantDestroyFn> DkVariantDestroy;
extern HostFunction<host::PostDKUserEventFn> PostDKUserEvent;
extern HostFunction<host::NumericArrayResizeFn> NumericArrayResize;
extern HostFunction<host::HBQFlexToDkVarFn> HBQFlexToDkVar;
extern HostFunction<host::DSDisposePtrFn> DSDisposePtr;
extern HostFunction<host::DkVarToHBQFlexFn> DkVarToHBQFlex;
extern HostFunction<host::GGetOneErrorCodeFn> GGetOneErrorCode;
extern HostFunction<host::RTSetCleanupProcFn> RTSetCleanupProc;
extern HostFunction<host::CreateDKClassInstanceFn> CreateDKClassInstance;

}  // namespace kv::hbq::dk::tagbind
