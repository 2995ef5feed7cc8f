// The simulated queue program.
#include "queuenode.h"

#include <atomic>

namespace dk::codeshell::testing {
namespace {

using RunQueue = MgErr(uint16*, int32*, uint32*, LStrHandle*, int32*, int32*, int32*, int32*, int32*, LStrHandle*,
                       rt::Array1DHandle<LStrHandle>*);

// Armed by one test thread, taken by whichever call comes next on any thread.
std::atomic<int32> gArmedSkip{-1};

}  // namespace

// The skip stays in gArmedSkip until the next RunArmed takes it.
void FailDuringNextCall(int32 skip) { gArmedSkip.store(skip); }
// Exchanging with -1 disarms while reading, so an armed failure reaches only one run routine call.
int32 TakeArmedSkip() { return gArmedSkip.exchange(-1); }

const LoadedModule& QueueModule() { return Module(QUEUE_FILE); }

// The descriptor has eleven terminals in the order Call passes its pointers, the last a string
// array. Being static, it is built once and outlives every call that uses it.
void UseQueueNode() {
  static const std::vector<uint8> td = NodeTypeDescriptor(
      {kNumber, kNumber, kNumber, kString, kNumber, kNumber, kNumber, kNumber, kNumber, kString, kStrings});
  Engine().SetNodeTypeDescriptor(td.data());
}

// Each node owns one occurrence for its whole life. Every call passes it, and Wait watches it.
QueueNode::QueueNode() : occurrence(static_cast<int32>(Engine().NewOccurrence())) {}

QueueNode::~QueueNode() {
  DisposeString(name);
  DisposeString(element);
  DisposeStrings(&array);
  Engine().DisposeOccurrence(static_cast<uint32>(occurrence));
}

// Name is replaced only for obtain and element only for enqueue. Every other operation finds
// whatever the last call left in those handles.
MgErr QueueNode::Call(QueueOp op, uint32 queue, int32 flagsIn, const std::string& text) {
  uint16 operation = op;
  refnum = queue;
  flags = flagsIn;
  if (op == kQObtain) {
    DisposeString(name);
    name = NewString(text);
  }
  if (op == kQEnqueue) {
    DisposeString(element);
    element = NewString(text);
  }
  // All outputs land in the fields, and result keeps the routine's answer for tests that check it
  // after a helper.
  result = RunArmed([&] {
    return QueueModule().Routine<RunQueue>(kRunSlot)(&operation, &error, &refnum, &name, &flags, &occurrence, &count,
                                                     &consumers, &producers, &element, &array);
  });
  return result;
}

// The refnum output is the answer; the tests see 0 when obtaining failed.
uint32 QueueNode::Obtain(const std::string& queueName, int32 maximumSize) {
  Call(kQObtain, 0, maximumSize, queueName);
  return refnum;
}

MgErr QueueNode::Enqueue(uint32 queue, const std::string& text, int32 extraFlags) {
  return Call(kQEnqueue, queue, extraFlags, text);
}

MgErr QueueNode::Dequeue(uint32 queue, int32 extraFlags) { return Call(kQDequeue, queue, extraFlags); }

// kWaiting marks the call after a wait, and kNothingDone, added when gaveUp, marks that the wait
// timed out.
MgErr QueueNode::Continue(QueueOp op, uint32 queue, bool gaveUp, int32 extraFlags, const std::string& text) {
  return Call(op, queue, extraFlags | kWaiting | (gaveUp ? kNothingDone : 0), text);
}

int32 QueueNode::Wait(int32 milliseconds) const {
  return Engine().WaitOccurrence(static_cast<uint32>(occurrence), milliseconds);
}

// Flush answers the array output as texts; after a failed call the tests find it empty.
std::vector<std::string> QueueNode::Flush(uint32 queue) {
  Call(kQFlush, queue);
  return Texts(array);
}

std::vector<std::string> QueueNode::Release(uint32 queue) {
  Call(kQRelease, queue);
  return Texts(array);
}

}  // namespace dk::codeshell::testing
