// A bound on a step that could hang the process (an unload that waits for a thread that cannot
// end): when the step has not ended in time, the process is ended at once with a message,
// which fails the test instead of hanging the run.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kv::dkhbq::refnum::testing {

class Watchdog {
 public:
  Watchdog(int seconds, std::string what);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // The step has ended: the watch stops.
  ~Watchdog();

 private:
  std::mutex lock_;
  std::condition_variable ended_;  // the watch has started, or the step has ended
  bool started_ = false;
  bool done_ = false;
  std::thread watch_;
};

// Ends the process with code at once: nothing of the process's end runs (on Windows nothing
// waits for the loader lock that a hung unload holds).
[[noreturn]] void EndProcessNow(int code);

}  // namespace kv::dkhbq::refnum::testing
