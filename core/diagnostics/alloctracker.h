// AllocTracker: the record of one allocator's live blocks, for leak reports.
// Until its state is made, every operation does nothing and Count is 0.
#pragma once

#include "base/dktypes.h"

using TrackerOutputProc = void (*)(void* context, const char* text);

class AllocTracker {
 public:
  AllocTracker() = default;
  virtual ~AllocTracker();
  AllocTracker(const AllocTracker&) = delete;
  AllocTracker& operator=(const AllocTracker&) = delete;

  virtual void Start(int32 framesToSkip);
  virtual void Shutdown();
  virtual void Record(const void* address, size_t size, const char* file, int32 line);
  virtual void Forget(const void* address);
  virtual int32 Count() const;
  virtual void Report(TrackerOutputProc proc, void* context, const char* title, bool decode);
  virtual void ReportOne(TrackerOutputProc proc, void* context, const void* address, bool decode);
  virtual bool Contains(const void* address) const;

  // Whether the tracker records anything: lets hot allocation paths skip the calls.
  bool Active() const { return state_ != nullptr; }

 protected:
  struct State;
  State* state_ = nullptr;
  int32 framesToSkip_ = 0;
};

AllocTracker* NewAllocTracker(int32 framesToSkip = 3);
void DeleteAllocTracker(AllocTracker* tracker);
