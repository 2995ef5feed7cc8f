// AllocTracker: the record of one allocator's live blocks (address, size, source location,
// allocation number and allocation stack), and the leak report written from it.
#pragma once

#include <cstdio>

#include "base/dktypes.h"

// Receives each line of a report with the context it was given.
using TrackerOutputProc = void (*)(const char* text, void* context);

class AllocTracker {
 public:
  AllocTracker() = default;
  virtual ~AllocTracker();
  AllocTracker(const AllocTracker&) = delete;
  AllocTracker& operator=(const AllocTracker&) = delete;

  // Makes the tracker's state: allocation stacks skip that many frames.
  virtual void Start(int32 framesToSkip);
  virtual void Shutdown();
  virtual void Record(const void* address, size_t size, const char* file, int32 line);
  virtual void Forget(const void* address);
  // The live count: 0 without state; deactivation leaves it as it was.
  virtual int32 Count() const;
  virtual void Report(TrackerOutputProc proc, void* context, const char* title, bool decode);
  virtual void ReportOne(TrackerOutputProc proc, void* context, const void* address, bool decode);
  virtual bool Contains(const void* address) const;

  // Whether the tracker records anything: lets hot allocation paths skip the calls.
  bool Active() const { return state_ != nullptr; }

  struct State;

 protected:
  State* state_ = nullptr;
};

// A started tracker from object allocation, or nullptr when memory is short.
AllocTracker* NewAllocTracker(int32 framesToSkip = 3);
// Shuts the tracker down and deletes it; nullptr does nothing.
void DeleteAllocTracker(AllocTracker* tracker);

// The output procedure that writes each line to a C file stream (the context).
void WriteTextToFile(const char* text, void* file);

namespace dk::diagnostics::testing {
// What the trackers allocate their tree nodes with (nullptr: the C heap's malloc; the nodes
// are freed with free); gives the one in use before.
using TrackerNodeAllocator = void* (*)(size_t bytes);
TrackerNodeAllocator SetTrackerNodeAllocator(TrackerNodeAllocator allocator);
// Whether the live tree of the state is an AVL tree by address: every node's height one more
// than its taller subtree's, subtree heights at most one apart, addresses in order. True for no
// state.
bool LiveTreeIsBalanced(const AllocTracker::State* state);
}  // namespace dk::diagnostics::testing
