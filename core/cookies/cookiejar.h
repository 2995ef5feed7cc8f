// BaseCookieJar and CookieJar<T>: an owning class around a cookie jar.
#pragma once

#include <type_traits>

#include "base/dktypes.h"
#include "cookies/cookies.h"
#include "cookies/pointerarray.h"

class BaseCookieJar {
 public:
  BaseCookieJar() = default;
  // Leaves the jar alone: the owner disposes it first. A jar still held is reported instead,
  // since the memory manager that holds it may already be stopped (a wrapper with static
  // storage ends after it).
  virtual ~BaseCookieJar();
  BaseCookieJar(const BaseCookieJar&) = delete;
  BaseCookieJar& operator=(const BaseCookieJar&) = delete;

  // Makes the jar, disposing one held before: 0, or 2 when no jar was made.
  MgErr Init(uint32 infoSize, uint32 perCookieLocks);
  MCCookie NewCookie(const void* info) { return MCNewCookie(jar_, info); }
  MgErr DisposeCookie(MCCookie cookie, void* info) { return MCDisposeCookie(jar_, cookie, info); }
  MgErr GetInfo(MCCookie cookie, void* info) const { return MCGetCookieInfo(jar_, cookie, info); }
  MgErr Count(int32* count) const { return MCGetCookieCount(jar_, count); }
  // The live cookies in index order; on failure the array is left empty.
  MgErr List(PointerArray* cookies) const;
  // Disposes the jar; the wrapper holds none afterwards.
  MgErr Dispose();
  MCJar Jar() const { return jar_; }

 private:
  MCJar jar_ = nullptr;
};

// A jar whose records are values of T.
template <typename T>
class CookieJar : public BaseCookieJar {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied byte for byte");

 public:
  MgErr Init(uint32 perCookieLocks = 0) { return BaseCookieJar::Init(sizeof(T), perCookieLocks); }
  MCCookie NewCookie(const T& info) { return BaseCookieJar::NewCookie(&info); }
  MgErr DisposeCookie(MCCookie cookie, T* info = nullptr) {
    return BaseCookieJar::DisposeCookie(cookie, info);
  }
  MgErr GetInfo(MCCookie cookie, T* info) const { return BaseCookieJar::GetInfo(cookie, info); }
};
