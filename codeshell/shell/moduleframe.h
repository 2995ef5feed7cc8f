// The frame that the queue and notifier modules share: the module's mutex, the host cookie
// jar of its records, the sorted list of names, and the making, finding and disposing of
// named records. Each record ends with its name handle (none for an unnamed record).
#pragma once

#include "base/dktypes.h"
#include "binding/hostruntime.h"
#include "cookies/cookies.h"
#include "threads/thmutex.h"

namespace dk::codeshell {

using kv::hbq::dk::host::CleanupProc;

// An entry of the name list: the record's private name copy and its refnum.
struct NameEntry {
  LStrHandle name;
  MCCookie refnum;
};
// The name list's block: its count, then the entries sorted by name.
struct NameList {
  int32 count;
  NameEntry entries[1];
};
static_assert(sizeof(void*) != 4 || (sizeof(NameEntry) == 8 && sizeof(NameList) == 12 &&
                                     offsetof(NameList, entries) == 4));

struct ModuleFrame {
  // Fixed for the module.
  uint32 recordSize;
  const char* mutexName;
  CleanupProc cleanup;
  // Made by Load, freed by Unload.
  ThMutex mutex = nullptr;
  MCJar jar = nullptr;
  UHandle nameList = nullptr;
  bool inCleanup = false;
};

// Makes the mutex, jar and name list; a failure frees what was made and is answered.
MgErr FrameLoad(ModuleFrame& frame);
// Destroys every live record with destroy, then frees the jar, name list and mutex.
// Answers the last failure, else 0.
MgErr FrameUnload(ModuleFrame& frame, MgErr (*destroy)(ModuleFrame&, MCCookie));

// The record of a live refnum inside the jar, or none.
void* FindRecord(const ModuleFrame& frame, MCCookie refnum);

// The refnum listed under a non-empty name, or 0.
MCCookie LookUpName(const ModuleFrame& frame, LStrHandle name);
bool IsEmptyName(LStrHandle name);

// Stores a new record whose name field is still none: a listed name gives *error 1; the name
// is copied, the record stored, its name listed and the cleanup procedure registered. On a
// failure nothing of this is left and the code is answered (also in *error).
MgErr AddRecord(ModuleFrame& frame, LStrHandle name, void* record, MCCookie* refnum, int32* error);
// Takes the record out of the jar (1 when the refnum is not live), unlisting and freeing its
// name, and, outside the cleanup procedure, removing the cleanup registration. The record,
// its name none, goes to *record.
MgErr RemoveRecord(ModuleFrame& frame, MCCookie refnum, void* record);

// Makes a new record under the name, with the caller's setting (the queue's maximum size).
using MakeRecord = MgErr (*)(LStrHandle name, int32 setting, MCCookie* refnum, int32* error);

// What both modules' operation 0 does: lookOnly finds the name only (error 1 when not
// listed); otherwise a listed non-empty name gives its refnum and make a new record, with
// *created 1. On a failure *refnum is 0 and *error the code, which is answered.
MgErr ObtainRecord(ModuleFrame& frame, LStrHandle name, bool lookOnly, MakeRecord make, int32 setting,
                   MCCookie* refnum, int32* created, int32* error);

// The cleanup procedure's body: destroys the record under the module's mutex.
int32 RunCleanup(ModuleFrame& frame, MCCookie refnum, MgErr (*destroy)(ModuleFrame&, MCCookie));

// Holds the module's mutex through the host.
class FrameLock {
 public:
  explicit FrameLock(const ModuleFrame& frame);
  ~FrameLock();
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;

 private:
  ThMutex mutex_;
};

inline void* AsCleanupData(MCCookie refnum) { return reinterpret_cast<void*>(static_cast<uintptr_t>(refnum)); }
inline MCCookie CleanupRefnum(void* data) { return static_cast<MCCookie>(reinterpret_cast<uintptr_t>(data)); }

}  // namespace dk::codeshell
