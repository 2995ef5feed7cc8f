// A simulated host program using the queue module: one node's terminals and its occurrence.
#pragma once

#include <string>
#include <vector>

#include "modulehost.h"

namespace dk::codeshell::testing {

enum QueueOp : uint16 { kQObtain, kQStatus, kQValidate, kQRelease, kQEnqueue, kQDequeue, kQFlush };
inline constexpr int32 kNothingDone = 1;
inline constexpr int32 kTakeLast = 4;
inline constexpr int32 kPutFirst = 8;

const LoadedModule& QueueModule();
// The queue node's type descriptor, set as the calling node's.
void UseQueueNode();

// The data zone's next call fails skip heap requests into the next run routine call.
void FailDuringNextCall(int32 skip);
// Runs the routine, with the failure armed when one was asked for.
int32 TakeArmedSkip();
template <typename F>
MgErr RunArmed(F run) {
  const int32 skip = TakeArmedSkip();
  if (skip >= 0) Engine().FailHeapRequests(skip, 1);
  const MgErr result = run();
  if (skip >= 0) Engine().FailHeapRequests(0, 0);
  return result;
}

class QueueNode {
 public:
  QueueNode();
  ~QueueNode();
  QueueNode(const QueueNode&) = delete;
  QueueNode& operator=(const QueueNode&) = delete;

  // One call of the run routine with these inputs; the outputs stay in the fields.
  MgErr Call(QueueOp op, uint32 queue, int32 flagsIn = 0, const std::string& text = {});

  uint32 Obtain(const std::string& queueName, int32 maximumSize);
  // The first call of an enqueue or dequeue (registering); Continue is the call after the
  // wait, gaveUp when the wait timed out.
  MgErr Enqueue(uint32 queue, const std::string& text, int32 extraFlags = 0);
  MgErr Dequeue(uint32 queue, int32 extraFlags = 0);
  MgErr Continue(QueueOp op, uint32 queue, bool gaveUp, int32 extraFlags = 0, const std::string& text = {});
  // Waits for the occurrence (1 fired, 0 timed out).
  int32 Wait(int32 milliseconds) const;
  std::vector<std::string> Flush(uint32 queue);
  std::vector<std::string> Release(uint32 queue);

  bool Waiting() const { return (flags & kWaiting) != 0; }
  bool NothingDone() const { return (flags & kNothingDone) != 0; }
  std::string Element() const { return Text(element); }

  MgErr result = 0;
  int32 error = 0;
  uint32 refnum = 0;
  LStrHandle name = nullptr;
  int32 flags = 0;
  int32 occurrence;
  int32 count = 0;
  int32 consumers = 0;
  int32 producers = 0;
  LStrHandle element = nullptr;
  rt::Array1DHandle<LStrHandle> array = nullptr;
};

}  // namespace dk::codeshell::testing
