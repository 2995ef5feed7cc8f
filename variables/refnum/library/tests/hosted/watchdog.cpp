// The watch thread of a bounded step.
#include "library/tests/hosted/watchdog.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace kv::dkhbq::refnum::testing {

Watchdog::Watchdog(int seconds, std::string what) {
  watch_ = std::thread([this, seconds, what = std::move(what)] {
    std::unique_lock<std::mutex> guard(lock_);
    started_ = true;
    ended_.notify_one();
    if (ended_.wait_for(guard, std::chrono::seconds(seconds), [this] { return done_; })) return;
    std::fprintf(stderr, "Watchdog: %s did not end within %d s\n", what.c_str(), seconds);
    std::fflush(stderr);
    EndProcessNow(3);
  });
  // A thread that has not started yet would start only once the loader lock is free: the watch
  // must be running before the step begins.
  std::unique_lock<std::mutex> guard(lock_);
  ended_.wait(guard, [this] { return started_; });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    done_ = true;
  }
  ended_.notify_one();
  watch_.join();
}

}  // namespace kv::dkhbq::refnum::testing
