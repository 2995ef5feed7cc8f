// The queue's and notifier's shared name table, and SetDKRTModule.
#include "shell/hostcalls.h"

namespace dk::codeshell::host {

using kv::hbq::dk::HostLookup;

// Every cell below resolves through this one binding, and constinit makes it constant-initialized,
// so it exists before any dynamic initializer or module routine can use it.
constinit HostBinding gBinding(HostLookup::kMainOrEngineRemembered);

// Each cell pairs a host export name with a signature, here taken from the global declaration
// through decltype, so calls through the cell are type-checked. The string must match the host's
// exported name exactly, or the function cannot be resolved.
constinit HostFunction<decltype(::MCNewBigJar)> MCNewBigJar(gBinding, "MCNewBigJar");
constinit HostFunction<decltype(::MCNewCookie)> MCNewCookie(gBinding, "MCNewCookie");
constinit HostFunction<decltype(::MCDisposeCookie)> MCDisposeCookie(gBinding, "MCDisposeCookie");
constinit HostFunction<decltype(::MCDisposeJar)> MCDisposeJar(gBinding, "MCDisposeJar");
constinit HostFunction<decltype(::MCIsACookie)> MCIsACookie(gBinding, "MCIsACookie");
constinit HostFunction<decltype(::MCGetCookieInfoPtr)> MCGetCookieInfoPtr(gBinding, "MCGetCookieInfoPtr");
constinit HostFunction<decltype(::MCGetCookieList)> MCGetCookieList(gBinding, "MCGetCookieList");
constinit HostFunction<decltype(::ThMutexCreate)> ThMutexCreate(gBinding, "ThMutexCreate");
constinit HostFunction<decltype(::ThMutexDestroy)> ThMutexDestroy(gBinding, "ThMutexDestroy");
constinit HostFunction<decltype(::ThMutexAcquire)> ThMutexAcquire(gBinding, "ThMutexAcquire");
constinit HostFunction<decltype(::ThMutexRelease)> ThMutexRelease(gBinding, "ThMutexRelease");
constinit HostFunction<decltype(::BinSearch)> BinSearch(gBinding, "BinSearch");
// From here on the signatures come from the function-type aliases of the manager core and of
// runtimecalls.h rather than from a global declaration.
constinit HostFunction<core::MoveBlockFn> MoveBlock(gBinding, "MoveBlock");
constinit HostFunction<core::DSNewHClrFn> DSNewHClr(gBinding, "DSNewHClr");
constinit HostFunction<core::DSSetHandleSizeFn> DSSetHandleSize(gBinding, "DSSetHandleSize");
constinit HostFunction<core::DSDisposeHandleFn> DSDisposeHandle(gBinding, "DSDisposeHandle");
constinit HostFunction<core::RTSetCleanupProcFn> RTSetCleanupProc(gBinding, "RTSetCleanupProc");
constinit HostFunction<rt::AZNewHClrFn> AZNewHClr(gBinding, "AZNewHClr");
constinit HostFunction<rt::AZSetHandleSizeFn> AZSetHandleSize(gBinding, "AZSetHandleSize");
constinit HostFunction<rt::AZDisposeHandleFn> AZDisposeHandle(gBinding, "AZDisposeHandle");
constinit HostFunction<rt::HObjListInsertFn> HObjListInsert(gBinding, "HObjListInsert");
constinit HostFunction<rt::HObjListDeleteFn> HObjListDelete(gBinding, "HObjListDelete");
constinit HostFunction<rt::HObjListSearchFn> HObjListSearch(gBinding, "HObjListSearch");
constinit HostFunction<rt::HObjListSearchDeleteFn> HObjListSearchDelete(gBinding, "HObjListSearchDelete");
constinit HostFunction<rt::OccurFn> Occur(gBinding, "Occur");
constinit HostFunction<rt::SetArraySizeFn> SetArraySize(gBinding, "SetArraySize");
constinit HostFunction<rt::LStrCmpFn> LStrCmp(gBinding, "LStrCmp");
constinit HostFunction<rt::CopyStringFn> CopyString(gBinding, "CopyString");
constinit HostFunction<rt::DSHandToHandFn> DSHandToHand(gBinding, "DSHandToHand");
// SetCINArraySize and the data-space and instance accessors call this cell with the selectors from
// runtimecalls.h.
constinit HostFunction<rt::GetSetDKInfoFn> GetSetDKInfo(gBinding, "GetSetDKInfo");
// The type is variadic, so callers pass printf-style arguments straight through to the host.
constinit HostFunction<rt::DBPrintfFn> DBPrintf(gBinding, "DBPrintf");

}  // namespace dk::codeshell::host

// extern "C" keeps the name unmangled for the host. Since every cell shares gBinding, this single
// call chooses the module for all of them.
void SetDKRTModule(void* module) { dk::codeshell::host::gBinding.SetModule(module); }
