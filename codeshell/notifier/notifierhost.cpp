// The notifier's cells beyond the shared name table.
#include "notifier/notifierhost.h"

namespace dk::codeshell::host {

constinit HostFunction<core::GetFloat64TimeFn> GetFloat64Time(gBinding, "GetFloat64Time");
constinit HostFunction<core::DSNewPClrFn> DSNewPClr(gBinding, "DSNewPClr");
constinit HostFunction<core::DSDisposePtrFn> DSDisposePtr(gBinding, "DSDisposePtr");

}  // namespace dk::codeshell::host
