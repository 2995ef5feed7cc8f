// A task allocator for tests: counts calls and fails the ones a test chooses.
#pragma once

#include <cstddef>

#include "coretypes/taskmem.h"

namespace kv::hbq::testing {

// While alive, requests (allocations and resizes to a nonzero size) go to the task allocator
// except those the test marks to fail: every request above maxBytes, and the number-th
// request from now on.
class TaskMemFaults {
 public:
  TaskMemFaults();
  ~TaskMemFaults();
  TaskMemFaults(const TaskMemFaults&) = delete;
  TaskMemFaults& operator=(const TaskMemFaults&) = delete;

  void FailAbove(std::size_t maxBytes);
  void FailRequest(int number);
  int Requests() const;
  int Frees() const;
};

}  // namespace kv::hbq::testing
