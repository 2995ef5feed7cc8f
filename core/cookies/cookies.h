// Cookie jars: tables of fixed-size records named by checked 32-bit cookies.
#pragma once

#include "base/dktypes.h"
#include "threads/thmutex.h"

// tag << 20 | page << 10 | slot. Tags run from 1 to 4095, so 0 is never a cookie.
using MCCookie = uint32;

// A data-zone handle of the jar's header.
struct MCJarRec;
using MCJar = MCJarRec**;

// The host functions of this name; external code binds them.
extern "C" {
// A jar of infoSize-byte records without per-cookie locks, or nullptr.
MCJar MCNewBigJar(uint32 infoSize);
// A new cookie whose record holds a copy of info (zeros when info is nullptr); 0 when
// the jar is missing or full or memory runs out.
MCCookie MCNewCookie(MCJar jar, const void* info);
// 1 when cookie is not live in jar; otherwise copies the record to info (when given),
// frees the slot and answers 0.
MgErr MCDisposeCookie(MCJar jar, MCCookie cookie, void* info);
// Frees the jar, its records and every lock it holds; 0.
MgErr MCDisposeJar(MCJar jar);
// Nonzero when cookie is live in jar.
int32 MCIsACookie(MCJar jar, MCCookie cookie);
// The address of the cookie's record inside the jar, valid until the cookie is disposed;
// 1 with *info cleared when the cookie is not live.
MgErr MCGetCookieInfoPtr(MCJar jar, MCCookie cookie, UPtr* info);
// Makes *list (allocated when nullptr, else resized) hold {int32 n; uint32 cookie[n]}, the
// live cookies in index order.
MgErr MCGetCookieList(MCJar jar, DSHandle* list);
}

// The manager core's creation routine: with perCookieLocks nonzero every cookie gets a
// ThMutex of its own. nullptr when the record size cannot be paged in 32 bits, or when the
// header, its lock, the page table or the first page cannot be made.
MCJar MCNewJar(uint32 infoSize, uint32 perCookieLocks);
// The cookie's global index (page * 1024 + slot), or -1 when it is not live in jar.
// Takes no lock: a concurrent dispose makes the answer stale, never wrong for a reused slot.
int32 MCCookieToIndex(MCJar jar, MCCookie cookie);
// Copies the cookie's record to info; 1 when it is not live.
MgErr MCGetCookieInfo(MCJar jar, MCCookie cookie, void* info);
// The number of live cookies; 1 when jar or count is missing.
MgErr MCGetCookieCount(MCJar jar, int32* count);
// The lock of a live cookie in a jar made with per-cookie locks; the caller takes it and
// must not hold it past the cookie's disposal. 1 when the cookie is not live.
MgErr MCGetCookieLock(MCJar jar, MCCookie cookie, ThMutex* lock);

// The allocation and lock calls that the cookie code makes, replaceable so that tests can
// make any of them fail.
struct JarSystemCalls {
  DSHandle (*newHandleClr)(uint32 size);
  MgErr (*disposeHandle)(DSHandle h);
  MgErr (*resizeOrNewHandle)(DSHandle* h, uint32 size);
  UPtr (*newPtrClr)(uint32 size);
  MgErr (*disposePtr)(void* p);
  MgErr (*createLock)(ThMutex* lock, const char* name);
  void (*destroyLock)(ThMutex lock);
};

// The data-zone and ThMutex calls.
const JarSystemCalls& DefaultJarSystemCalls();
// The calls in use.
const JarSystemCalls& ActiveJarSystemCalls();
// Installs calls and answers the previous set. Not thread-safe: change it only while no
// other thread uses the cookie code.
JarSystemCalls SetJarSystemCalls(const JarSystemCalls& calls);
