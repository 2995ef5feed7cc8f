// Helpers of the memory manager's tests: a recording memory-full procedure and a scope that
// turns heap fault injection off again.
#pragma once

#include <vector>

#include "memory/memory.h"
#include "memory/memory_testing.h"

// While alive, the memory-full procedure records every byte count it is called with.
class MemoryFullCalls {
 public:
  MemoryFullCalls() {
    calls().clear();
    SetMemoryFullProc(&Record);
  }
  ~MemoryFullCalls() { SetMemoryFullProc(nullptr); }
  const std::vector<uint32>& Get() const { return calls(); }

 private:
  static std::vector<uint32>& calls() {
    static std::vector<uint32> c;
    return c;
  }
  static void Record(uint32 bytes) { calls().push_back(bytes); }
};

class HeapFaults {
 public:
  HeapFaults(int32 skip, int32 count) { dk::memory::testing::FailHeapRequests(skip, count); }
  ~HeapFaults() { dk::memory::testing::StopFailingHeapRequests(); }
};
