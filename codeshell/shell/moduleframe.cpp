// The shared module frame over the host's cookie jars, handles, strings and mutexes.
#include "shell/moduleframe.h"

#include <cstring>
#include <utility>

#include "shell/hostcalls.h"

namespace dk::codeshell {
namespace {

// This is the byte offset of the first entry, which is 4 on 32-bit builds by the header's
// static_assert.
constexpr std::size_t kEntriesOffset = offsetof(NameList, entries);
constexpr MgErr kDuplicateName = kArgErr;

// The reference points into a movable block, so it is valid only until the next resize of
// nameList.
NameList& Names(const ModuleFrame& frame) { return *reinterpret_cast<NameList*>(*frame.nameList); }

// For example, on a 32-bit build a count of 3 gives 4 + 8 * 3 = 28 bytes. A count of 0 gives the
// bare 4-byte count.
uint32 NameListSize(int32 count) {
  return static_cast<uint32>(kEntriesOffset + sizeof(NameEntry) * static_cast<uint32>(count));
}

// The key is a pointer to an LStrHandle and the element is a NameEntry, so entries are ordered by
// LStrCmp of the two strings.
int32 CompareNameToEntry(const void* key, const void* element) {
  const LStrHandle name = *static_cast<const LStrHandle*>(key);
  const NameEntry* entry = static_cast<const NameEntry*>(element);
  return host::LStrCmp(*name, *entry->name);
}

// The entry's index, else the complement of its sorted place.
int32 SearchName(const ModuleFrame& frame, LStrHandle name) {
  NameList& names = Names(frame);
  return host::BinSearch(names.entries, names.count, sizeof(NameEntry), &name, &CompareNameToEntry);
}

MgErr InsertName(ModuleFrame& frame, LStrHandle name, MCCookie refnum) {
  // The name must be absent here; AddRecord checks that first. For example, a name that sorts
  // before entry 2 searches as -3, and ~(-3) gives place 2.
  const int32 place = ~SearchName(frame, name);
  const int32 count = Names(frame).count;
  // The list grows before anything moves, so a failure leaves it unchanged.
  const MgErr err = host::AZSetHandleSize(frame.nameList, NameListSize(count + 1));
  if (err != kNoErr) return err;
  // The reference is taken again because the resize may have moved the block.
  NameList& names = Names(frame);
  // This shifts the count - place entries from place up by one slot; when place equals count,
  // nothing moves.
  host::MoveBlock(&names.entries[place], &names.entries[place + 1],
                  sizeof(NameEntry) * static_cast<uint32>(count - place));
  names.entries[place] = {name, refnum};
  names.count = count + 1;
  return kNoErr;
}

void DeleteName(ModuleFrame& frame, LStrHandle name) {
  const int32 index = SearchName(frame, name);
  if (index < 0) return;
  NameList& names = Names(frame);
  const int32 count = names.count;
  // This closes the gap by moving the count - index - 1 entries after index down by one slot.
  host::MoveBlock(&names.entries[index + 1], &names.entries[index],
                  sizeof(NameEntry) * static_cast<uint32>(count - index - 1));
  names.count = count - 1;
  // Shrinking keeps the contents; a failure only leaves the block larger than it need be.
  host::AZSetHandleSize(frame.nameList, NameListSize(count - 1));
}

// The name handle at the end of a record.
LStrHandle* NameField(const ModuleFrame& frame, void* record) {
  // For example, a recordSize of 16 on a 32-bit build puts the name at byte 12.
  return reinterpret_cast<LStrHandle*>(static_cast<uint8*>(record) + frame.recordSize - sizeof(LStrHandle));
}

LStrHandle ReadName(const ModuleFrame& frame, void* record) {
  LStrHandle name;
  // memcpy makes no assumption about the field's alignment within the record.
  std::memcpy(&name, NameField(frame, record), sizeof name);
  return name;
}

void WriteName(const ModuleFrame& frame, void* record, LStrHandle name) {
  std::memcpy(NameField(frame, record), &name, sizeof name);
}

}  // namespace

FrameLock::FrameLock(const ModuleFrame& frame) : mutex_(frame.mutex) { host::ThMutexAcquire(mutex_); }
FrameLock::~FrameLock() { host::ThMutexRelease(mutex_); }

MgErr FrameLoad(ModuleFrame& frame) {
  frame.inCleanup = false;
  MgErr err = kNoErr;
  // Each step runs only if the one before it succeeded, and the fields of parts that were not made
  // stay null.
  if (!(frame.jar = host::MCNewBigJar(frame.recordSize))) {
    err = kMemFullErr;
  } else if (!(frame.nameList = host::AZNewHClr(sizeof(NameList)))) {
    err = kMemFullErr;
  } else {
    err = host::ThMutexCreate(&frame.mutex, frame.mutexName);
    // Clearing the mutex keeps FrameUnload from destroying one that was never made.
    if (err != kNoErr) frame.mutex = nullptr;
  }
  // No record exists yet, so no destroy routine is passed.
  if (err != kNoErr) FrameUnload(frame, nullptr);
  return err;
}

MgErr FrameUnload(ModuleFrame& frame, MgErr (*destroy)(ModuleFrame&, MCCookie)) {
  MgErr last = kNoErr;
  auto note = [&last](MgErr err) {
    if (err != kNoErr) last = err;
  };
  if (frame.jar) {
    DSHandle live = nullptr;
    // The list holds an int32 count followed by packed refnums. For example, with two live cookies
    // on a 32-bit build, the refnums sit at bytes 4 and 8.
    const MgErr listed = host::MCGetCookieList(frame.jar, &live);
    note(listed);
    if (listed == kNoErr && destroy) {
      int32 count;
      std::memcpy(&count, *live, sizeof count);
      for (int32 i = 0; i < count; ++i) {
        MCCookie refnum;
        std::memcpy(&refnum, *live + sizeof count + sizeof refnum * static_cast<uint32>(i), sizeof refnum);
        // A failure is only noted; the remaining records are still destroyed.
        note(destroy(frame, refnum));
      }
    }
    // The cookie list is a data-zone handle.
    note(host::DSDisposeHandle(live));
    note(host::MCDisposeJar(std::exchange(frame.jar, nullptr)));
  }
  if (frame.nameList) note(host::AZDisposeHandle(std::exchange(frame.nameList, nullptr)));
  // The mutex goes last, after every record has been destroyed.
  host::ThMutexDestroy(std::exchange(frame.mutex, nullptr));
  return last;
}

void* FindRecord(const ModuleFrame& frame, MCCookie refnum) {
  UPtr record = nullptr;
  if (host::MCGetCookieInfoPtr(frame.jar, refnum, &record) != kNoErr) return nullptr;
  return record;
}

// Names that count as empty are never copied or listed.
bool IsEmptyName(LStrHandle name) { return !name || !*name || (*name)->cnt <= 0; }

MCCookie LookUpName(const ModuleFrame& frame, LStrHandle name) {
  if (IsEmptyName(name)) return 0;
  const int32 index = SearchName(frame, name);
  return index >= 0 ? Names(frame).entries[index].refnum : 0;
}

MgErr AddRecord(ModuleFrame& frame, LStrHandle name, void* record, MCCookie* refnum, int32* error) {
  *refnum = 0;
  auto fail = [error](MgErr err) {
    *error = err;
    return err;
  };
  LStrHandle copy = nullptr;
  if (!IsEmptyName(name)) {
    // The duplicate check comes before the copy, so a rejected name allocates nothing.
    if (LookUpName(frame, name)) return fail(kDuplicateName);
    copy = name;
    // DSHandToHand swaps copy for a new handle; the caller's name is left alone, and the list and
    // record own the copy.
    const MgErr err = host::DSHandToHand(reinterpret_cast<UHandle*>(&copy));
    if (err != kNoErr) return fail(err);
  }
  // The name is written before MCNewCookie so the record stored in the jar carries it.
  WriteName(frame, record, copy);
  const MCCookie made = host::MCNewCookie(frame.jar, record);
  MgErr err = made ? kNoErr : kMemFullErr;
  if (err == kNoErr && copy) err = InsertName(frame, copy, made);
  if (err == kNoErr) {
    err = host::RTSetCleanupProc(frame.cleanup, AsCleanupData(made), kv::hbq::dk::host::kCleanupInstall);
    // If registration fails, the listing is undone here; the rollback below undoes the rest.
    if (err != kNoErr && copy) DeleteName(frame, copy);
  }
  if (err != kNoErr) {
    if (made) host::MCDisposeCookie(frame.jar, made, nullptr);
    host::DSDisposeHandle(reinterpret_cast<UHandle>(copy));
    WriteName(frame, record, nullptr);
    return fail(err);
  }
  *refnum = made;
  return kNoErr;
}

MgErr RemoveRecord(ModuleFrame& frame, MCCookie refnum, void* record) {
  // inCleanup is true only inside RunCleanup, and then the registration is left in place.
  if (!frame.inCleanup) {
    host::RTSetCleanupProc(frame.cleanup, AsCleanupData(refnum), kv::hbq::dk::host::kCleanupRemove);
  }
  // The record comes back through record, so the name is read from that copy.
  const MgErr err = host::MCDisposeCookie(frame.jar, refnum, record);
  if (err != kNoErr) return err;
  if (LStrHandle name = ReadName(frame, record)) {
    DeleteName(frame, name);
    host::DSDisposeHandle(reinterpret_cast<UHandle>(name));
    WriteName(frame, record, nullptr);
  }
  return kNoErr;
}

MgErr ObtainRecord(ModuleFrame& frame, LStrHandle name, bool lookOnly, MakeRecord make, int32 setting,
                   MCCookie* refnum, int32* created, int32* error) {
  *created = 0;
  if (lookOnly) {
    *refnum = LookUpName(frame, name);
    if (!*refnum) *error = kArgErr;
    return kNoErr;
  }
  // An empty name never matches, so it always makes a new record.
  if (const MCCookie listed = LookUpName(frame, name)) {
    *refnum = listed;
    return kNoErr;
  }
  const MgErr err = make(name, setting, refnum, error);
  if (err != kNoErr) {
    *refnum = 0;
    *error = err;
    return err;
  }
  *created = 1;
  return kNoErr;
}

int32 RunCleanup(ModuleFrame& frame, MCCookie refnum, MgErr (*destroy)(ModuleFrame&, MCCookie)) {
  // The mutex is held across destroy, and inCleanup is set only while destroy runs, so
  // RemoveRecord skips unregistering.
  FrameLock hold(frame);
  frame.inCleanup = true;
  const MgErr err = destroy(frame, refnum);
  frame.inCleanup = false;
  return err;
}

}  // namespace dk::codeshell
