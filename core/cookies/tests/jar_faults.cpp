// Test support: jar system calls that count what is outstanding and fail on request.
#include "jar_faults.h"

#include <gtest/gtest.h>

#include <cstring>

#include "memory/memory.h"

namespace {
// The one live JarFaults instance; the static hooks reach its counters through it, so they must
// only run while one exists.
JarFaults* gActive = nullptr;
}  // namespace

JarFaults::JarFaults() {
  // Installs these hooks in place of the current jar calls and keeps the displaced set, which the
  // destructor puts back.
  previous_ = SetJarSystemCalls({
      .newHandleClr = &NewHandleClr,
      .disposeHandle = &DisposeHandle,
      .resizeOrNewHandle = &ResizeOrNewHandle,
      .newPtrClr = &NewPtrClr,
      .disposePtr = &DisposePtr,
      .createLock = &CreateLock,
      .destroyLock = &DestroyLock,
  });
  gActive = this;
}

JarFaults::~JarFaults() {
  gActive = nullptr;
  SetJarSystemCalls(previous_);
}

bool JarFaults::ShouldFail(Call kind) {
  // failAt_ starts at -1, which calls_ never reaches, so until FailAfter is used only the per-kind
  // flags cause failures. Example: with calls_ at 3, FailAfter(2) sets failAt_ to 5, so the third
  // call from now fails.
  const bool fail = calls_ == failAt_ || failKind_[kind];
  // Every call is counted, failed or not, so injected failures also advance toward failAt_.
  ++calls_;
  return fail;
}

DSHandle JarFaults::NewHandleClr(uint32 size) {
  if (gActive->ShouldFail(kNewHandle)) return nullptr;
  DSHandle h = DefaultJarSystemCalls().newHandleClr(size);
  if (h) gActive->handles_.insert(h);
  return h;
}

MgErr JarFaults::DisposeHandle(DSHandle h) {
  // Disposal never fails on request; releasing something not recorded, or releasing it twice,
  // fails the test but is still passed on.
  EXPECT_EQ(gActive->handles_.erase(h), 1u) << "handle not made through the jar calls";
  return DefaultJarSystemCalls().disposeHandle(h);
}

MgErr JarFaults::ResizeOrNewHandle(DSHandle* h, uint32 size) {
  if (gActive->ShouldFail(kResizeOrNewHandle)) return kMemFullErr;
  // Only a handle made from null is recorded here; an existing handle was recorded when it was
  // created.
  const bool isNew = *h == nullptr;
  const MgErr err = DefaultJarSystemCalls().resizeOrNewHandle(h, size);
  if (err == kNoErr && isNew) gActive->handles_.insert(*h);
  return err;
}

UPtr JarFaults::NewPtrClr(uint32 size) {
  if (gActive->ShouldFail(kNewPtr)) return nullptr;
  UPtr p = DefaultJarSystemCalls().newPtrClr(size);
  if (p) gActive->pointers_.insert(p);
  return p;
}

MgErr JarFaults::DisposePtr(void* p) {
  EXPECT_EQ(gActive->pointers_.erase(p), 1u) << "pointer not made through the jar calls";
  return DefaultJarSystemCalls().disposePtr(p);
}

MgErr JarFaults::CreateLock(ThMutex* lock, const char* name) {
  if (gActive->ShouldFail(kCreateLock)) {
    *lock = nullptr;
    return kMemFullErr;
  }
  const MgErr err = DefaultJarSystemCalls().createLock(lock, name);
  if (err == kNoErr) gActive->locks_.insert(*lock);
  return err;
}

void JarFaults::DestroyLock(ThMutex lock) {
  EXPECT_EQ(gActive->locks_.erase(lock), 1u) << "lock not made through the jar calls";
  DefaultJarSystemCalls().destroyLock(lock);
}

std::vector<MCCookie> ListOf(MCJar jar) {
  DSHandle list = nullptr;
  EXPECT_EQ(MCGetCookieList(jar, &list), kNoErr);
  int32 count = -1;
  // The list starts with an int32 count followed by that many MCCookie records. Example: a count
  // of 2 must give a handle of 4 + 2 × sizeof(MCCookie) bytes.
  std::memcpy(&count, *list, sizeof count);
  EXPECT_EQ(DSHandleByteSize(list), sizeof(int32) + sizeof(MCCookie) * static_cast<uint32>(count));
  std::vector<MCCookie> cookies(static_cast<size_t>(count));
  if (count > 0)
    std::memcpy(cookies.data(), *list + sizeof count, cookies.size() * sizeof(MCCookie));
  DSDisposeHandle(list);
  return cookies;
}
