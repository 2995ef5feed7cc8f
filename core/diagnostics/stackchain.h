// StackChain: a captured call stack as a list of return addresses, innermost first.
#pragma once

#include <cstdint>

#include "base/dktypes.h"

class StackDecoder;

class StackChain {
 public:
  virtual ~StackChain() = default;

  // Captures the caller's stack. Skipping 1 frame drops the entry inside Capture itself, so
  // the first entry lies in the function that asked for the capture.
  virtual void Capture(int32 framesToSkip);
  // Captures the stack that starts at the given frame. A non-null instruction address is the
  // first entry with 0 frames to skip, and otherwise counts as one skipped frame.
  virtual void CaptureFrom(const void* framePointer, const void* instruction, int32 framesToSkip);
  // A decoder over the captured addresses (nullptr when memory is short); the caller deletes it.
  virtual StackDecoder* NewDecoder() const;
  virtual uintptr_t* Frames() = 0;
  virtual const uintptr_t* Frames() const = 0;
  virtual int32 Capacity() const = 0;

  int32 Count() const { return count_; }

 protected:
  StackChain() = default;
  StackChain(const StackChain&) = default;
  StackChain& operator=(const StackChain&) = default;

  int32 count_ = 0;
};

// A chain with room for N return addresses.
template <int32 N>
class StackChainFS final : public StackChain {
 public:
  StackChainFS() = default;
  StackChainFS(const StackChainFS& other) : StackChain(other) { CopyFrames(other); }
  StackChainFS& operator=(const StackChainFS& other) {
    StackChain::operator=(other);
    CopyFrames(other);
    return *this;
  }

  uintptr_t* Frames() override { return frames_; }
  const uintptr_t* Frames() const override { return frames_; }
  int32 Capacity() const override { return N; }

 private:
  void CopyFrames(const StackChainFS& other) {
    for (int32 i = 0; i < N; ++i) frames_[i] = other.frames_[i];
  }

  uintptr_t frames_[N] = {};
};

namespace dk::platform {
// The calling thread's stack as [low, high): every frame of the thread lies inside it.
void CurrentThreadStackBounds(uintptr_t* low, uintptr_t* high);
}  // namespace dk::platform
