// BaseCookieJar: an owning class around a cookie jar.
#undef DK_UNIT
#define DK_UNIT "MCJar"

#include "cookies/cookiejar.h"

#include <cstring>

#include "diagnostics/debugstream.h"

BaseCookieJar::~BaseCookieJar() {
  if (jar_) DK_DEBUG(kDbgSevWarn) << "BaseCookieJar: jar " << DbgFmtPtr(jar_) << " was not disposed";
}

MgErr BaseCookieJar::Init(uint32 infoSize, uint32 perCookieLocks) {
  // Disposes any jar held, so calling Init twice does not leak the first.
  Dispose();
  jar_ = MCNewJar(infoSize, perCookieLocks);
  return jar_ ? kNoErr : kMemFullErr;
}

MgErr BaseCookieJar::List(PointerArray* cookies) const {
  if (!cookies) return kArgErr;
  DSHandle list = nullptr;
  MgErr err = MCGetCookieList(jar_, &list);
  if (err == kNoErr) {
    int32 count;
    // MCGetCookieList writes an int32 count into the handle, followed by that many cookies.
    std::memcpy(&count, *list, sizeof count);
    err = cookies->Resize(count);
    for (int32 i = 0; err == kNoErr && i < count; ++i) {
      MCCookie cookie;
      std::memcpy(&cookie, *list + sizeof count + sizeof cookie * static_cast<uint32>(i),
                  sizeof cookie);
      cookies->Set(i, cookie);
    }
  }
  // A failure partway, including in Resize, leaves no partial list behind.
  if (err != kNoErr) cookies->Free();
  // Freed with the active disposeHandle, the same call table whose resizeOrNewHandle made the
  // list.
  if (list) ActiveJarSystemCalls().disposeHandle(list);
  return err;
}

MgErr BaseCookieJar::Dispose() {
  const MgErr err = MCDisposeJar(jar_);
  // Clearing jar_ keeps the destructor from reporting the jar. With no jar held, MCDisposeJar
  // answers 0.
  jar_ = nullptr;
  return err;
}
