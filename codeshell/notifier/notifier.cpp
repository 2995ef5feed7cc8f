// The notifier module: named and unnamed notifiers whose latest message every waiting caller
// receives. Callers wait on their own host occurrences between two calls of the run routine.
#include <cstring>

#include "notifier/notifierhost.h"
#include "notifier/sendclock.h"
#include "shell/cinarray.h"
#include "shell/dksbheader.h"
#include "shell/moduleframe.h"
#include "shell/waiters.h"

namespace dk::codeshell {
namespace {

#pragma pack(push, 1)
// Holds one packed record per notifier in the frame. message is the latest message and starts as
// an empty string. sendTime is the time of the last send, 0 when none was made or after a cancel.
// waiters lists the occurrences waiting on the notifier.
struct NotifierRecord {
  LStrHandle message;
  double sendTime;
  WaiterList waiters;
  LStrHandle name;
};
#pragma pack(pop)
// On 32-bit builds the layout must be exactly 24 bytes: 4 for the message handle, 8 for the time
// and 4 for the name, which leaves 8 for WaiterList.
static_assert(sizeof(void*) != 4 || sizeof(NotifierRecord) == 24);

// These are the operation codes as the run routine receives them; Run ignores any code above
// kCancel.
enum Operation : uint16 { kObtain, kStatus, kValidate, kRelease, kWait, kSend, kCancel };

// Wait flags of terminal 5 beyond the shared two.
constexpr int32 kSeveralBit = 0x10;
// An obtain whose flags equal exactly this value is passed to ObtainRecord as a lookup only.
constexpr int32 kLookOnly = static_cast<int32>(0x80000000u);
// An empty long string is just a zeroed 4-byte length.
constexpr uint32 kEmptyStringSize = 4;
// An empty object list's block: its count and room for one occurrence (natively the count).
constexpr uint32 kWaiterListSize = 8;
// These are the terminal numbers given when the several-notifier wait resizes its two output
// arrays.
constexpr int32 kRefnumsTerminal = 8;
constexpr int32 kMessagesTerminal = 9;

int32 Cleanup(void* data);

// The module has a single frame, holding the record size, the rights name and the cleanup used for
// refnums left behind.
ModuleFrame gFrame{sizeof(NotifierRecord), "NotifierRights", &Cleanup};
SendClock gClock;

// Every time stamp goes through gClock, so stamps taken within one host clock tick still increase.
double NotifierNow() {
  double reading = 0;
  host::GetFloat64Time(&reading);
  return gClock.Stamp(reading);
}

NotifierRecord* Find(MCCookie refnum) { return static_cast<NotifierRecord*>(FindRecord(gFrame, refnum)); }

// The int32 argument is unused by notifiers. If any step fails, both handles made so far are
// disposed.
MgErr CreateNotifier(LStrHandle name, int32, MCCookie* refnum, int32* error) {
  NotifierRecord record{};
  record.message = reinterpret_cast<LStrHandle>(host::DSNewHClr(kEmptyStringSize));
  if (!record.message) return kMemFullErr;
  record.waiters.list = host::AZNewHClr(kWaiterListSize);
  MgErr err = record.waiters.list ? kNoErr : kMemFullErr;
  if (err == kNoErr) err = AddRecord(gFrame, name, &record, refnum, error);
  if (err != kNoErr) {
    host::AZDisposeHandle(record.waiters.list);
    host::DSDisposeHandle(reinterpret_cast<UHandle>(record.message));
  }
  return err;
}

// Waiters are woken before their list is freed; on their next step they find no record and get
// kArgErr.
MgErr DestroyNotifier(ModuleFrame& frame, MCCookie refnum) {
  NotifierRecord record;
  const MgErr err = RemoveRecord(frame, refnum, &record);
  if (err != kNoErr) return err;
  WakeWaiters(record.waiters, -1);
  host::AZDisposeHandle(record.waiters.list);
  host::DSDisposeHandle(reinterpret_cast<UHandle>(record.message));
  return kNoErr;
}

int32 Cleanup(void* data) { return RunCleanup(gFrame, CleanupRefnum(data), &DestroyNotifier); }

// The caller's several bit is kept, and all other bits come from the wait state.
int32 Flags(int32 in, const WaitState& state) { return (in & kSeveralBit) | WaitFlags(state); }

MgErr WaitOne(int32* error, MCCookie refnum, int32* flags, rt::Occurrence occurrence, double* time,
              LStrHandle* message) {
  // A clear kWaitingFlag marks the first call of a wait, which registers; later calls continue the
  // wait.
  WaitState state{(*flags & kNothingFlag) != 0, false};
  const bool registering = (*flags & kWaitingFlag) == 0;
  MgErr result = kNoErr;
  if (NotifierRecord* record = Find(refnum)) {
    // A caller that passes the time of its last receipt gets a newer message at once, without
    // registering. For example, time 5.0 against sendTime 5.000001 delivers.
    if (*time >= 0 && *time < record->sendTime) {
      state = {false, false};
    } else {
      *error = WaitStep(record->waiters, occurrence, registering, state);
    }
    // The message is copied only when the step reports a delivery.
    if (*error == kNoErr && !state.nothing) result = host::CopyString(record->message, message);
  } else {
    *error = kArgErr;
    state = {true, false};
  }
  // When a send at reading 5.0 is stamped 5.0 and a wait ends in the same tick, the wait is
  // stamped 5.000001. Passing that time back therefore never delivers the same message again.
  if (!state.waiting) *time = NotifierNow();
  *flags = Flags(*flags, state);
  return result;
}

// Pointer blocks of the several-notifier wait, freed with the call.
struct Collected {
  MCCookie* refnums = nullptr;
  LStrHandle* messages = nullptr;
  int32 count = 0;
  // The destructor frees the collected blocks on every return path of WaitSeveral.
  ~Collected() {
    host::DSDisposePtr(refnums);
    host::DSDisposePtr(messages);
  }
};

// Whether a live notifier has something for the caller: a newer message when registering;
// its occurrence gone from the list (woken) when continuing.
bool Delivers(const NotifierRecord& record, bool registering, bool useTime, double time, rt::Occurrence occurrence) {
  // A first call delivers only if it holds a time older than the last send. Without a time it must
  // register and wait.
  if (registering) return useTime && time < record.sendTime;
  return host::HObjListSearch(record.waiters.list, AsElement(occurrence)) < 0;
}

MgErr WaitSeveral(int32* error, int32* flags, rt::Occurrence occurrence, double* time,
                  rt::Array1DHandle<MCCookie>* refnumArray, rt::Array1DHandle<LStrHandle>* messageArray) {
  WaitState state{(*flags & kNothingFlag) != 0, false};
  const bool registering = (*flags & kWaitingFlag) == 0;
  const bool useTime = *time >= 0;
  // A missing or null array gives n of 0, which ends the call at once with nothing delivered.
  const int32 n = refnumArray && *refnumArray && **refnumArray ? (**refnumArray)->dimSize : 0;
  auto refnumAt = [&](int32 i) { return (**refnumArray)->elements[i]; };
  auto finish = [&](MgErr result) {
    if (!state.waiting) *time = NotifierNow();
    *flags = Flags(*flags, state);
    return result;
  };
  if (n <= 0) {
    state = {true, false};
    return finish(kNoErr);
  }

  int32 invalid = 0;
  int32 delivering = 0;
  // The first pass only counts, so both output blocks can be sized exactly before anything is
  // collected.
  for (int32 i = 0; i < n; ++i) {
    const NotifierRecord* record = Find(refnumAt(i));
    if (!record) {
      ++invalid;
    } else if (Delivers(*record, registering, useTime, *time, occurrence)) {
      ++delivering;
    }
  }

  Collected collected;
  // Any invalid refnum turns the call into an error report. The refnum array returns only the
  // invalid refnums and no message is delivered; for example, {A, X, B} with X released returns
  // {X}.
  if (invalid > 0) {
    *error = kArgErr;
    delivering = 0;
    collected.refnums = reinterpret_cast<MCCookie*>(host::DSNewPClr(sizeof(MCCookie) * static_cast<uint32>(invalid)));
    if (!collected.refnums) return finish(kMemFullErr);
    for (int32 i = 0; i < n; ++i) {
      if (!Find(refnumAt(i))) collected.refnums[collected.count++] = refnumAt(i);
    }
  } else if (delivering > 0) {
    collected.refnums = reinterpret_cast<MCCookie*>(host::DSNewPClr(sizeof(MCCookie) * static_cast<uint32>(delivering)));
    collected.messages =
        reinterpret_cast<LStrHandle*>(host::DSNewPClr(sizeof(LStrHandle) * static_cast<uint32>(delivering)));
    if (!collected.refnums || !collected.messages) return finish(kMemFullErr);
    for (int32 i = 0; i < n; ++i) {
      const NotifierRecord* record = Find(refnumAt(i));
      if (record && Delivers(*record, registering, useTime, *time, occurrence)) {
        collected.refnums[collected.count] = refnumAt(i);
        collected.messages[collected.count++] = record->message;
      }
    }
  }

  // Wait steps are skipped only when a first call already has something to return. A continuing
  // call with results runs its steps with nothing set, which takes it off every list.
  if (!(registering && collected.count > 0)) {
    if (collected.count > 0) state.nothing = true;
    for (int32 i = 0; i < n; ++i) {
      NotifierRecord* record = Find(refnumAt(i));
      if (!record) continue;
      // Each notifier gets its own copy of the state, so the result on one list does not steer the
      // step on the next.
      WaitState step = state;
      const MgErr err = WaitStep(record->waiters, occurrence, registering, step);
      if (err == kNoErr) continue;
      // A registration that fails takes back those made before it: the caller will not wait.
      for (int32 j = 0; j < i; ++j) {
        if (NotifierRecord* earlier = Find(refnumAt(j))) {
          WaitState giveUp{true, false};
          WaitStep(earlier->waiters, occurrence, false, giveUp);
        }
      }
      state = {true, false};
      return finish(err);
    }
    // Registering on every list leaves nothing clear, so the end of the call reports waiting.
    if (registering) state.nothing = false;
  }

  // The refnum array is resized to the collected count; a count of 0 empties it.
  MgErr err = SetCINArraySize(reinterpret_cast<UHandle*>(refnumArray), kRefnumsTerminal, collected.count);
  if (err != kNoErr) return finish(err);
  (**refnumArray)->dimSize = collected.count;
  for (int32 i = 0; i < collected.count; ++i) (**refnumArray)->elements[i] = collected.refnums[i];
  // There is one message entry per delivery, and none when invalid refnums are being reported.
  err = SetCINStringArraySize(reinterpret_cast<LStrHandle***>(messageArray), kMessagesTerminal, delivering);
  if (err != kNoErr) return finish(err);
  int32 copied = 0;
  for (; copied < delivering && err == kNoErr; ++copied) {
    err = host::CopyString(collected.messages[copied], &(**messageArray)->elements[copied]);
  }
  (**messageArray)->dimSize = err == kNoErr ? copied : copied - 1;
  if (err != kNoErr) return finish(err);

  // The final state is decided here. An error ends the wait. Any delivery, returned refnum or
  // requested give-up also ends it. A caller that is registered everywhere and has received
  // nothing is told to wait.
  if (delivering > 0) state.nothing = false;
  if (*error != kNoErr) {
    state = {true, false};
  } else if (state.nothing || collected.count > 0) {
    state.waiting = false;
  } else {
    state.waiting = true;
  }
  return finish(kNoErr);
}

MgErr Run(uint16* operation, int32* error, MCCookie* refnum, LStrHandle* name, int32* flags, int32* occurrence,
          double* time, LStrHandle* message, rt::Array1DHandle<MCCookie>* refnums,
          rt::Array1DHandle<LStrHandle>* messages) {
  *error = kNoErr;
  // Unknown operations return success without doing anything.
  if (*operation > kCancel) return kNoErr;
  if (*operation == kObtain) {
    // Only flags exactly equal to kLookOnly request a lookup; other bits set alongside it turn it
    // off.
    const bool lookOnly = *flags == kLookOnly;
    return ObtainRecord(gFrame, *name, lookOnly, &CreateNotifier, 0, refnum, flags, error);
  }
  if (*operation == kValidate) {
    *error = host::MCIsACookie(gFrame.jar, *refnum) ? kNoErr : kArgErr;
    return kNoErr;
  }
  if (*operation == kWait) {
    // The occurrence arrives as an int32 terminal and is taken as the host occurrence the caller
    // will wait on.
    const rt::Occurrence occ = static_cast<rt::Occurrence>(*occurrence);
    if (*flags & kSeveralBit) return WaitSeveral(error, flags, occ, time, refnums, messages);
    return WaitOne(error, *refnum, flags, occ, time, message);
  }
  // Every remaining operation needs a live record; an unknown refnum reports kArgErr through
  // error, while the call itself still succeeds.
  NotifierRecord* record = Find(*refnum);
  if (!record) {
    *error = kArgErr;
    return kNoErr;
  }
  switch (*operation) {
    case kStatus: {
      MgErr result = host::CopyString(record->name, name);
      *flags = ObjListCount(record->waiters.list);
      const MgErr copied = host::CopyString(record->message, message);
      // The name copy's error takes precedence over the message copy's error.
      if (result == kNoErr) result = copied;
      *time = record->sendTime;
      return result;
    }
    case kRelease:
      *error = DestroyNotifier(gFrame, *refnum);
      return kNoErr;
    case kSend: {
      // A failed copy leaves sendTime and the waiters untouched, so no one is woken for a message
      // that was never stored.
      const MgErr err = host::CopyString(*message, &record->message);
      if (err != kNoErr) return err;
      record->sendTime = NotifierNow();
      WakeWaiters(record->waiters, -1);
      return kNoErr;
    }
    case kCancel:
      // With sendTime at 0, no receipt time of 0 or more counts as older, so callers wait for the
      // next send. The stored message is still returned.
      record->sendTime = 0;
      return host::CopyString(record->message, message);
  }
  return kNoErr;
}

MgErr LoadRoutine() {
  // The clock is reset on load, so readings from an earlier load do not affect the new send times.
  gClock.Reset();
  return FrameLoad(gFrame);
}

MgErr UnloadRoutine() { return FrameUnload(gFrame, &DestroyNotifier); }

MgErr RunRoutine(uint16* operation, int32* error, MCCookie* refnum, LStrHandle* name, int32* flags,
                 int32* occurrence, double* time, LStrHandle* message, rt::Array1DHandle<MCCookie>* refnums,
                 rt::Array1DHandle<LStrHandle>* messages) {
  // With no cookie jar, the call fails before taking the frame lock.
  if (!gFrame.jar) return kArgErr;
  // Each run call holds the frame lock, so the records and gClock change one call at a time.
  FrameLock hold(gFrame);
  return Run(operation, error, refnum, name, flags, occurrence, time, message, refnums, messages);
}

const DKSBRoutineTable gTable =
    RoutineTable(Slot(&LoadRoutine), Slot(&UnloadRoutine), Slot(&RunRoutine), Slot(&EmptyRoutineWithValue));
DKSBHeader gHeader = EmptyHeader();

}  // namespace
}  // namespace dk::codeshell

// The module's exported entry point publishes the header together with this module's routine
// table.
dk::codeshell::DKSBHeader* GetDKSBHeader() { return PublishHeader(dk::codeshell::gHeader, dk::codeshell::gTable); }
