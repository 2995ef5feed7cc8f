// ThMutex, the benaphore lock of the manager core, and ThEvent, its named auto-reset event.
#include "threads/thmutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "diagnostics/alloctracker.h"
#include "diagnostics/debugstream.h"
#include "threads/platformevent.h"
#include "threads/thmutexrec.h"

#undef DK_UNIT
#define DK_UNIT "thmutex"

namespace {

// Trackers installed through the Exchange functions; null means no tracking. They are atomic
// because another thread may swap them while locks are made.
constinit std::atomic<AllocTracker*> gMutexTracker{nullptr};
constinit std::atomic<AllocTracker*> gEventTracker{nullptr};

// Copies at most 255 characters of text (none: empty) into a 256-byte name.
void CopyName(char (&to)[kThNameCapacity], const char* text) {
  // strnlen caps the count at 255, so a 300-character name copies 255 characters and to[255] takes
  // the terminator.
  size_t n = text ? strnlen(text, kThNameCapacity - 1) : 0;
  std::memcpy(to, text ? text : "", n);
  to[n] = '\0';
}

// The records live in zero-filled blocks of the plain heap, outside the data zone: the zone's
// own lock is a ThMutex, and the allocation trackers must not recurse into what they watch.
template <class Rec>
Rec* NewZeroedRecord() {
  void* block = std::calloc(1, sizeof(Rec));
  // Value-initialises the record in the zero-filled block; null when calloc fails.
  return block ? new (block) Rec{} : nullptr;
}

template <class Rec>
void FreeRecord(Rec* rec) {
  // The destructor runs by hand because the block came from calloc, and free, not delete, gives it
  // back.
  rec->~Rec();
  std::free(rec);
}

void ReportFatal(const char* text) { DK_DEBUG(kDbgSevFatal) << text; }

}  // namespace

namespace dk::threads {

// Each exchange installs the new tracker and returns the one it replaces.
AllocTracker* ExchangeMutexTracker(AllocTracker* tracker) { return gMutexTracker.exchange(tracker); }
AllocTracker* ExchangeEventTracker(AllocTracker* tracker) { return gEventTracker.exchange(tracker); }

void ReportDamagedMutex(const char* operation) {
  DK_DEBUG(kDbgSevFatal) << "bad mutex in " << operation;
}

}  // namespace dk::threads

extern "C" {

MgErr ThMutexCreate(ThMutex* out, const char* name) {
  if (!out) return kArgErr;
  *out = nullptr;
  ThMutexRec* m = NewZeroedRecord<ThMutexRec>();
  if (!m) return kMemFullErr;
  // -1 marks the lock free; relaxed suffices because no other thread can see the record before it
  // is stored through out.
  m->count.store(-1, std::memory_order_relaxed);
  CopyName(m->name, name);

  char eventName[kThNameCapacity];  // 8 + 247: cut to 255 characters like every name
  // %.247s keeps "MutEvt: " plus at most 247 name characters within 255; an empty name becomes
  // <noName>.
  std::snprintf(eventName, sizeof eventName, "MutEvt: %.247s", m->name[0] ? m->name : "<noName>");
  // The event starts not signalled, so the first acquirer passes on its increment alone; on
  // failure the record is freed and the event's error returned.
  MgErr err = ThEventCreate(&m->event, eventName, 0);
  if (err != kNoErr) {
    FreeRecord(m);
    return err;
  }
  // The tag is set only once the event exists, so a tagged record always has its event.
  m->tag = kThMutexTag;
  if (AllocTracker* tracker = gMutexTracker.load()) tracker->Record(m, sizeof *m, __FILE__, __LINE__);
  *out = m;
  return kNoErr;
}

void ThMutexDestroy(ThMutex m) {
  if (!m) return;
  // A wrong tag is an error-level report, not a fatal one, and nothing is freed.
  if (m->tag != kThMutexTag) {
    DK_DEBUG(kDbgSevError) << "bad mutex verifier in ThMutexDestroy";
    return;
  }
  if (AllocTracker* tracker = gMutexTracker.load()) tracker->Forget(m);
  // Cleared before teardown so the record no longer passes the tag checks.
  m->tag = 0;
  ThEventDestroy(m->event);
  FreeRecord(m);
}

MgErr ThMutexAcquire(ThMutex m) {
  // This call's return and frame addresses are what AcquireMutex stores as owner; kNoErr always,
  // since damage is reported fatally instead.
  dk::threads::AcquireMutex(m, __builtin_return_address(0), __builtin_frame_address(0));
  return kNoErr;
}

MgErr ThMutexRelease(ThMutex m) {
  dk::threads::ReleaseMutex(m, __builtin_return_address(0), __builtin_frame_address(0));
  return kNoErr;
}

MgErr ThEventCreate(ThEvent* out, const char* name, int32 initiallySignalled) {
  if (!out) return kArgErr;
  *out = nullptr;
  ThEventRec* e = NewZeroedRecord<ThEventRec>();
  if (!e) return kMemFullErr;
  CopyName(e->name, name);
  // Any nonzero initiallySignalled means signalled.
  e->event = CreatePlatformEvent(initiallySignalled != 0);
  if (!e->event) {
    FreeRecord(e);
    return kMemFullErr;
  }
  e->tag = kThEventTag;
  if (AllocTracker* tracker = gEventTracker.load()) tracker->Record(e, sizeof *e, __FILE__, __LINE__);
  *out = e;
  return kNoErr;
}

int32 ThEventSet(ThEvent e) {
  if (!e) return 0;
  if (e->tag != kThEventTag) {
    // A damaged event gets a fatal report with empty text; 0 is returned if the report comes back.
    ReportFatal("");
    return 0;
  }
  // The platform Set's 1 when a waiter was woken, 0 when the signal is only kept.
  return e->event->Set();
}

void ThEventWait(ThEvent e) {
  if (!e) return;
  if (e->tag != kThEventTag) {
    ReportFatal("");
    return;
  }
  // -1 never times out, so any result other than kNoErr is a failure of the system wait.
  if (e->event->Wait(-1) != kNoErr) ReportFatal("Wait on event failed");
}

void ThEventDestroy(ThEvent e) {
  if (!e) {
    // Unlike Set and Wait, a null event here is reported at error severity.
    DK_DEBUG(kDbgSevError) << "Bad ThEvent in ThEventDestroy()";
    return;
  }
  // A wrong tag returns quietly, freeing nothing.
  if (e->tag != kThEventTag) return;
  if (AllocTracker* tracker = gEventTracker.load()) tracker->Forget(e);
  e->tag = 0;
  // The platform event goes before the record; a failure is logged with the event's name, but the
  // record is freed anyway.
  MgErr err = DestroyPlatformEvent(e->event);
  e->event = nullptr;
  if (err != kNoErr) {
    DK_DEBUG(kDbgSevError) << "DestroyPlatformEvent failed with MgErr " << err << " with name "
                           << (e->name[0] ? e->name : "<no name>") << ".";
  }
  FreeRecord(e);
}

}  // extern "C"
