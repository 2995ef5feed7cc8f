// The host functions that the queue and notifier modules bind by name: each module links its
// own copy of these cells, resolved in its own host module (the one SetDKRTModule names, else
// the main program or a loaded dkrt.dll, found once and kept).
#pragma once

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"
#include "cookies/cookies.h"
#include "numeric/sortsearch.h"
#include "shell/runtimecalls.h"
#include "shell/variadichost.h"
#include "threads/thmutex.h"

namespace dk::codeshell::host {

using kv::hbq::dk::HostBinding;
using kv::hbq::dk::HostFunction;
namespace core = kv::hbq::dk::host;

extern HostBinding gBinding;

extern HostFunction<decltype(::MCNewBigJar)> MCNewBigJar;
extern HostFunction<decltype(::MCNewCookie)> MCNewCookie;
extern HostFunction<decltype(::MCDisposeCookie)> MCDisposeCookie;
extern HostFunction<decltype(::MCDisposeJar)> MCDisposeJar;
extern HostFunction<decltype(::MCIsACookie)> MCIsACookie;
extern HostFunction<decltype(::MCGetCookieInfoPtr)> MCGetCookieInfoPtr;
extern HostFunction<decltype(::MCGetCookieList)> MCGetCookieList;
extern HostFunction<decltype(::ThMutexCreate)> ThMutexCreate;
extern HostFunction<decltype(::ThMutexDestroy)> ThMutexDestroy;
extern HostFunction<decltype(::ThMutexAcquire)> ThMutexAcquire;
extern HostFunction<decltype(::ThMutexRelease)> ThMutexRelease;
extern HostFunction<decltype(::BinSearch)> BinSearch;
extern HostFunction<core::MoveBlockFn> MoveBlock;
extern HostFunction<core::DSNewHClrFn> DSNewHClr;
extern HostFunction<core::DSSetHandleSizeFn> DSSetHandleSize;
extern HostFunction<core::DSDisposeHandleFn> DSDisposeHandle;
extern HostFunction<core::RTSetCleanupProcFn> RTSetCleanupProc;
extern HostFunction<rt::AZNewHClrFn> AZNewHClr;
extern HostFunction<rt::AZSetHandleSizeFn> AZSetHandleSize;
extern HostFunction<rt::AZDisposeHandleFn> AZDisposeHandle;
extern HostFunction<rt::HObjListInsertFn> HObjListInsert;
extern HostFunction<rt::HObjListDeleteFn> HObjListDelete;
extern HostFunction<rt::HObjListSearchFn> HObjListSearch;
extern HostFunction<rt::HObjListSearchDeleteFn> HObjListSearchDelete;
extern HostFunction<rt::OccurFn> Occur;
extern HostFunction<rt::SetArraySizeFn> SetArraySize;
extern HostFunction<rt::LStrCmpFn> LStrCmp;
extern HostFunction<rt::CopyStringFn> CopyString;
extern HostFunction<rt::DSHandToHandFn> DSHandToHand;
extern HostFunction<rt::GetSetDKInfoFn> GetSetDKInfo;
extern HostFunction<rt::DBPrintfFn> DBPrintf;

}  // namespace dk::codeshell::host

extern "C" {
// Names the host module that later resolutions use.
void SetDKRTModule(void* module);
}
