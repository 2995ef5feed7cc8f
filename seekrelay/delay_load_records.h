// The platform's delay-load records, DelayLoadInfo and the descriptor, with their fixed layouts.
// The platform header has no include guard of its own, so it is included through this one.
#pragma once

#include <windows.h>
// delayimp.h relies on the declarations of windows.h.
#include <delayimp.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(ImgDelayDescr) == 32);
static_assert(offsetof(ImgDelayDescr, grAttrs) == 0);
static_assert(offsetof(ImgDelayDescr, rvaDLLName) == 4);
static_assert(offsetof(ImgDelayDescr, rvaHmod) == 8);
static_assert(offsetof(ImgDelayDescr, rvaIAT) == 12);
static_assert(offsetof(ImgDelayDescr, rvaINT) == 16);
static_assert(offsetof(ImgDelayDescr, rvaBoundIAT) == 20);
static_assert(offsetof(ImgDelayDescr, rvaUnloadIAT) == 24);
static_assert(offsetof(ImgDelayDescr, dwTimeStamp) == 28);

static_assert(sizeof(DelayLoadInfo) == 36);
static_assert(offsetof(DelayLoadInfo, cb) == 0);
static_assert(offsetof(DelayLoadInfo, pidd) == 4);
static_assert(offsetof(DelayLoadInfo, ppfn) == 8);
static_assert(offsetof(DelayLoadInfo, szDll) == 12);
static_assert(offsetof(DelayLoadInfo, dlp) == 16);
static_assert(offsetof(DelayLoadInfo, hmodCur) == 24);
static_assert(offsetof(DelayLoadInfo, pfnCur) == 28);
static_assert(offsetof(DelayLoadInfo, dwLastError) == 32);
static_assert(sizeof(DelayLoadProc) == 8);
