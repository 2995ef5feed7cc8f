// exlaunch's cells, in its own name table.
#include "exlaunch/exlaunchhost.h"

namespace dk::shells::exlaunch {

using kv::hbq::dk::HostLookup;

// attachBuiltLibrary sets this binding's module to the engine it chose or loaded, before its first
// call through the functions below (InitDKClient); ForgetEngine sets it back to none.
constinit HostBinding gBinding(HostLookup::kMainOrEitherEngine);

// constinit makes each function object constant-initialized, so none of them waits on dynamic
// initialization when DllMain first calls through it.
constinit HostFunction<WaitDKDLLReadyFn> WaitDKDLLReady(gBinding, "WaitDKDLLReady");
constinit HostFunction<UninitDKClientFn> UninitDKClient(gBinding, "UninitDKClient");
constinit HostFunction<ReserveEPDSFn> ReserveEPDS(gBinding, "ReserveEPDS");
constinit HostFunction<ReleaseThreadECFn> ReleaseThreadEC(gBinding, "ReleaseThreadEC");
constinit HostFunction<ReleaseEPDSFn> ReleaseEPDS(gBinding, "ReleaseEPDS");
constinit HostFunction<InitDKClientFn> InitDKClient(gBinding, "InitDKClient");
constinit HostFunction<CallVIFromDllFn> CallVIFromDll(gBinding, "CallVIFromDll");
// These four serve the text terminals in SetTextInput and ReadTextOutput: making or resizing the
// string handle, measuring the input and copying bytes in and out.
constinit HostFunction<host::MoveBlockFn> MoveBlock(gBinding, "MoveBlock");
constinit HostFunction<host::DSSetHandleSizeFn> DSSetHandleSize(gBinding, "DSSetHandleSize");
constinit HostFunction<host::DSNewHClrFn> DSNewHClr(gBinding, "DSNewHClr");
constinit HostFunction<host::StrLenFn> StrLen(gBinding, "StrLen");

}  // namespace dk::shells::exlaunch
