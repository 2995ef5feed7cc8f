// NumoraFront's cells, in its own name table.
#include "binding/numorahost.h"

namespace kv::hbq::dk::numora {

// The remembered lookup stores the first module it finds, so every cell below resolves against
// that module until it is replaced.
constinit HostBinding gBinding(HostLookup::kMainOrEngineRemembered);

// Each cell names the export it binds to; nothing resolves until the cell's first call.
constinit HostFunction<host::MoveBlockFn> MoveBlock(gBinding, "MoveBlock");
constinit HostFunction<host::DSNewHandleFn> DSNewHandle(gBinding, "DSNewHandle");
constinit HostFunction<host::DSSetHandleSizeFn> DSSetHandleSize(gBinding, "DSSetHandleSize");
constinit HostFunction<host::DSCheckHandleFn> DSCheckHandle(gBinding, "DSCheckHandle");
constinit HostFunction<host::DSDisposeHandleFn> DSDisposeHandle(gBinding, "DSDisposeHandle");

}  // namespace kv::hbq::dk::numora
