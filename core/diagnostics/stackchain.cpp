// The frame-pointer walk behind StackChain, bounded by the calling thread's own stack.
#include "diagnostics/stackchain.h"

#include <new>

#include "diagnostics/stackdecoder.h"

namespace {

// Each frame starts with the caller's saved frame pointer followed by the return address.
struct FrameLink {
  const FrameLink* savedFrame;
  uintptr_t returnAddress;
};

// Stores return addresses from the frame at 'frame' outwards. Only frames that lie inside the
// thread's stack, aligned, and strictly above the previous one are read, so a frame chain that
// a frame-pointer-less function broke ends the walk instead of faulting.
int32 WalkFrames(const FrameLink* frame, uintptr_t instruction, int32 skip, uintptr_t* out,
                 int32 capacity) {
  int32 count = 0;
  if (instruction != 0) {
    if (skip == 0 && count < capacity) out[count++] = instruction;
    else if (skip > 0) --skip;
  }
  uintptr_t low = 0;
  uintptr_t high = 0;
  dk::platform::CurrentThreadStackBounds(&low, &high);
  if (high - low < sizeof(FrameLink)) return count;  // bounds unknown: read nothing
  uintptr_t previous = 0;
  while (count < capacity) {
    const auto at = reinterpret_cast<uintptr_t>(frame);
    if (at <= previous || at < low || at % alignof(FrameLink) != 0 ||
        at > high - sizeof(FrameLink)) {
      break;
    }
    if (skip > 0) --skip;
    else out[count++] = frame->returnAddress;
    previous = at;
    frame = frame->savedFrame;
  }
  return count;
}

// The walking routine of Capture: its own frame's return address leads back into Capture.
[[gnu::noinline]] int32 WalkFromHere(int32 skip, uintptr_t* out, int32 capacity) {
  const auto* frame = static_cast<const FrameLink*>(__builtin_frame_address(0));
  return WalkFrames(frame, 0, skip, out, capacity);
}

}  // namespace

// The store after the call keeps it from becoming a tail call, which would drop Capture's
// own frame from the chain.
[[gnu::noinline]] void StackChain::Capture(int32 framesToSkip) {
  count_ = WalkFromHere(framesToSkip, Frames(), Capacity());
}

void StackChain::CaptureFrom(const void* framePointer, const void* instruction,
                             int32 framesToSkip) {
  count_ = WalkFrames(static_cast<const FrameLink*>(framePointer),
                      reinterpret_cast<uintptr_t>(instruction), framesToSkip, Frames(), Capacity());
}

StackDecoder* StackChain::NewDecoder() const {
  return Win32StackDecoder::Make(Frames(), count_);
}
