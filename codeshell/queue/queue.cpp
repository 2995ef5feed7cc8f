// The queue module: named and unnamed queues of strings, optionally bounded. Producers and
// consumers wait on their own host occurrences, between two calls of the run routine, when
// the queue is full or empty.
#include <cstring>
#include <utility>

#include "shell/cinarray.h"
#include "shell/dksbheader.h"
#include "shell/hostcalls.h"
#include "shell/moduleframe.h"
#include "shell/waiters.h"

namespace dk::codeshell {
namespace {

#pragma pack(push, 1)
struct QueueRecord {
  UHandle elements;
  uint8 bounded;
  // Counts the elements not yet claimed by a consumer; lists waiting consumers.
  WaiterList available;
  // Counts the free places of a bounded queue; lists waiting producers.
  WaiterList freeSlots;
  LStrHandle name;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(QueueRecord) == 25);

enum Operation : uint16 { kObtain, kStatus, kValidate, kRelease, kEnqueue, kDequeue, kFlush };

// Wait flags of terminal 5 beyond the shared two.
constexpr int32 kTakeLastBit = 4;
constexpr int32 kPutFirstBit = 8;
constexpr int32 kArrayTerminal = 10;

int32 Cleanup(void* data);

ModuleFrame gFrame{sizeof(QueueRecord), "QueueRights", &Cleanup};

QueueRecord* Find(MCCookie refnum) { return static_cast<QueueRecord*>(FindRecord(gFrame, refnum)); }

LStrHandle ElementAt(const QueueRecord& record, int32 index) {
  return static_cast<LStrHandle>(ObjListAt(record.elements, index));
}

void DisposeLists(QueueRecord& record) {
  host::AZDisposeHandle(record.elements);
  host::AZDisposeHandle(record.available.list);
  host::AZDisposeHandle(record.freeSlots.list);
}

MgErr CreateQueue(LStrHandle name, int32 maximumSize, MCCookie* refnum, int32* error) {
  QueueRecord record{};
  MgErr err = kNoErr;
  record.elements = host::AZNewHClr(sizeof(int32));
  record.available.list = host::AZNewHClr(rt::kObjListElementsOffset);
  if (!record.elements || !record.available.list) err = kMemFullErr;
  if (err == kNoErr && maximumSize > 0) {
    record.bounded = 1;
    record.freeSlots.counter = maximumSize;
    record.freeSlots.list = host::AZNewHClr(rt::kObjListElementsOffset);
    if (!record.freeSlots.list) err = kMemFullErr;
  }
  if (err == kNoErr) err = AddRecord(gFrame, name, &record, refnum, error);
  if (err != kNoErr) DisposeLists(record);
  return err;
}

MgErr DestroyQueue(ModuleFrame& frame, MCCookie refnum) {
  QueueRecord record;
  const MgErr err = RemoveRecord(frame, refnum, &record);
  if (err != kNoErr) return err;
  for (int32 i = 0, n = ObjListCount(record.elements); i < n; ++i) {
    host::DSDisposeHandle(reinterpret_cast<UHandle>(ElementAt(record, i)));
  }
  host::AZDisposeHandle(std::exchange(record.elements, nullptr));
  if (record.bounded) WakeWaiters(record.freeSlots, -1);
  WakeWaiters(record.available, -1);
  DisposeLists(record);
  return kNoErr;
}

int32 Cleanup(void* data) { return RunCleanup(gFrame, CleanupRefnum(data), &DestroyQueue); }

// Moves every element, first to last, into the array, also those that woken consumers were
// woken for: such a consumer then finds none and gives its claim back. An element whose copy
// fails stays in the queue with those after it; the array holds the copies made.
MgErr FlushQueue(QueueRecord& record, rt::Array1DHandle<LStrHandle>* array) {
  const int32 count = ObjListCount(record.elements);
  MgErr err = SetCINStringArraySize(reinterpret_cast<LStrHandle***>(array), kArrayTerminal, count);
  if (err != kNoErr) return err;
  int32 taken = 0;
  for (; taken < count; ++taken) {
    const LStrHandle element = ElementAt(record, 0);
    err = host::CopyString(element, &(**array)->elements[taken]);
    if (err != kNoErr) break;
    host::HObjListDelete(record.elements, 0);
    host::DSDisposeHandle(reinterpret_cast<UHandle>(element));
    if (record.bounded) SignalOne(record.freeSlots);
    --record.available.counter;
  }
  (**array)->dimSize = taken;
  return err;
}

// Copies every element, first to last, into the array, leaving the queue as it is; the array
// holds the copies made up to a failed one.
MgErr CopyElements(const QueueRecord& record, rt::Array1DHandle<LStrHandle>* array) {
  const int32 count = ObjListCount(record.elements);
  MgErr err = SetCINStringArraySize(reinterpret_cast<LStrHandle***>(array), kArrayTerminal, count);
  if (err != kNoErr) return err;
  int32 copied = 0;
  for (; copied < count; ++copied) {
    err = host::CopyString(ElementAt(record, copied), &(**array)->elements[copied]);
    if (err != kNoErr) break;
  }
  (**array)->dimSize = copied;
  return err;
}

MgErr Enqueue(QueueRecord& record, int32 flags, rt::Occurrence occurrence, LStrHandle element, WaitState& state) {
  MgErr result = kNoErr;
  if (record.bounded) {
    result = WaitStep(record.freeSlots, occurrence, (flags & kWaitingFlag) == 0, state);
    if (state.nothing) return result;
  } else {
    state = {false, false};
  }
  LStrHandle copy = nullptr;
  MgErr err = host::CopyString(element, &copy);
  if (err == kNoErr) err = host::HObjListInsert(record.elements, copy, (flags & kPutFirstBit) ? 0 : rt::kObjListEnd);
  if (err != kNoErr) {
    // Nothing was queued: the claimed place goes back to the next producer, or to the count.
    host::DSDisposeHandle(reinterpret_cast<UHandle>(copy));
    if (record.bounded) SignalOne(record.freeSlots);
    state = {true, false};
    return err;
  }
  return SignalOne(record.available);
}

MgErr Dequeue(QueueRecord& record, int32 flags, rt::Occurrence occurrence, LStrHandle* element, WaitState& state) {
  MgErr result = WaitStep(record.available, occurrence, (flags & kWaitingFlag) == 0, state);
  if (state.nothing) return result;
  const int32 count = ObjListCount(record.elements);
  if (count == 0) {
    // A flush took the element this consumer was woken for, and counted it off as taken; the
    // consumer leaves with nothing, so the unit its registration holds goes back.
    ++record.available.counter;
    return kArgErr;
  }
  const int32 index = (flags & kTakeLastBit) ? count - 1 : 0;
  const LStrHandle taken = ElementAt(record, index);
  result = host::CopyString(taken, element);
  if (result != kNoErr) {
    // The element stays queued, and the claim on it goes back to the next consumer.
    SignalOne(record.available);
    state = {true, false};
    return result;
  }
  host::HObjListDelete(record.elements, index);
  host::DSDisposeHandle(reinterpret_cast<UHandle>(taken));
  if (record.bounded) result = SignalOne(record.freeSlots);
  return result;
}

MgErr Run(uint16* operation, int32* error, MCCookie* refnum, LStrHandle* name, int32* flags, int32* occurrence,
          int32* elementCount, int32* consumers, int32* producers, LStrHandle* element,
          rt::Array1DHandle<LStrHandle>* array) {
  *error = kNoErr;
  if (*operation > kFlush) return kNoErr;
  if (*operation == kObtain) {
    const int32 maximumSize = *flags;
    return ObtainRecord(gFrame, *name, maximumSize < 0, &CreateQueue, maximumSize, refnum, flags, error);
  }
  if (*operation == kValidate) {
    *error = host::MCIsACookie(gFrame.jar, *refnum) ? kNoErr : kArgErr;
    return kNoErr;
  }
  QueueRecord* record = Find(*refnum);
  if (!record) {
    *error = kArgErr;
    if (*operation == kEnqueue || *operation == kDequeue) *flags = kNothingFlag;
    return kNoErr;
  }
  switch (*operation) {
    case kStatus: {
      const int32 count = ObjListCount(record->elements);
      *elementCount = count;
      MgErr result = *flags != 0 ? CopyElements(*record, array) : kNoErr;
      const MgErr named = host::CopyString(record->name, name);
      if (result == kNoErr) result = named;
      *consumers = ObjListCount(record->available.list);
      if (record->bounded) {
        *producers = ObjListCount(record->freeSlots.list);
        *flags = count + (*producers == 0 ? record->freeSlots.counter : 0);
      } else {
        *flags = -1;
        *producers = 0;
      }
      return result;
    }
    case kRelease: {
      // Elements that cannot be handed out keep the queue alive: nothing is lost.
      const MgErr err = FlushQueue(*record, array);
      if (err != kNoErr) return err;
      *error = DestroyQueue(gFrame, *refnum);
      return kNoErr;
    }
    case kEnqueue:
    case kDequeue: {
      WaitState state{(*flags & kNothingFlag) != 0, false};
      const rt::Occurrence occ = static_cast<rt::Occurrence>(*occurrence);
      const MgErr result = *operation == kEnqueue ? Enqueue(*record, *flags, occ, *element, state)
                                                  : Dequeue(*record, *flags, occ, element, state);
      *flags = WaitFlags(state);
      return result;
    }
    case kFlush:
      return FlushQueue(*record, array);
  }
  return kNoErr;
}

MgErr LoadRoutine() { return FrameLoad(gFrame); }

MgErr UnloadRoutine() { return FrameUnload(gFrame, &DestroyQueue); }

MgErr RunRoutine(uint16* operation, int32* error, MCCookie* refnum, LStrHandle* name, int32* flags,
                 int32* occurrence, int32* elementCount, int32* consumers, int32* producers, LStrHandle* element,
                 rt::Array1DHandle<LStrHandle>* array) {
  if (!gFrame.jar) return kArgErr;
  FrameLock hold(gFrame);
  return Run(operation, error, refnum, name, flags, occurrence, elementCount, consumers, producers, element, array);
}

const DKSBRoutineTable gTable =
    RoutineTable(Slot(&LoadRoutine), Slot(&UnloadRoutine), Slot(&RunRoutine), Slot(&EmptyRoutineWithValue));
DKSBHeader gHeader = EmptyHeader();

}  // namespace
}  // namespace dk::codeshell

dk::codeshell::DKSBHeader* GetDKSBHeader() { return PublishHeader(dk::codeshell::gHeader, dk::codeshell::gTable); }
