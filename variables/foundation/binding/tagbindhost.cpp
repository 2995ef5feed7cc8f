// Tagbind's cells, in its own name table.
#include "binding/tagbindhost.h"

namespace kv::hbq::dk::tagbind {

// This lookup stores nothing itself: a module set with SetModule wins, else the main program or a
// loaded dkrt.dll is searched at each resolution. With only dkffrt.dll loaded, the probe stops
// fatally.
constinit HostBinding gBinding(HostLookup::kMainOrEngine);

// A cell keeps the address from its first call even after the stored module changes, so a handle
// must be disposed through a cell resolved in the engine that made it.
constinit HostFunction<host::DSDisposeHandleFn> DSDisposeHandle(gBinding, "DSDisposeHandle");
constinit HostFunction<host::ResolveMachineAliasProgrammaticFn> ResolveMachineAliasProgrammatic(
    gBinding, "ResolveMachineAliasProgrammatic");
constinit HostFunction<host::DSNewHClrFn> DSNewHClr(gBinding, "DSNewHClr");
constinit HostFunction<host::DkVariantDestroyFn> DkVariantDestroy(gBinding, "DkVariantDestroy");
constinit HostFunction<host::PostDKUserEventFn> PostDKUserEvent(gBinding, "PostDKUserEvent");
// StringToLStr sizes every host string through this cell.
constinit HostFunction<host::NumericArrayResizeFn> NumericArrayResize(gBinding,
                                                                      "NumericArrayResize");
constinit HostFunction<host::HBQFlexToDkVarFn> HBQFlexToDkVar(gBinding, "HBQFlexToDkVar");
constinit HostFunction<host::DSDisposePtrFn> DSDisposePtr(gBinding, "DSDisposePtr");
constinit HostFunction<host::DkVarToHBQFlexFn> DkVarToHBQFlex(gBinding, "DkVarToHBQFlex");
// GetHostErrorText pairs this cell with DSDisposeHandle above to free the handle it fills.
constinit HostFunction<host::GGetOneErrorCodeFn> GGetOneErrorCode(gBinding, "GGetOneErrorCode");
constinit HostFunction<host::RTSetCleanupProcFn> RTSetCleanupProc(gBinding, "RTSetCleanupProc");
constinit HostFunction<host::CreateDKClassInstanceFn> CreateDKClassInstance(
    gBinding, "CreateDKClassInstance");

}  // namespace kv::hbq::dk::tagbind
