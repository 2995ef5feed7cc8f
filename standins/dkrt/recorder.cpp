// The stand-in engine's record of calls and injected failures.
#include "recorder.h"

#include <map>
#include <mutex>
#include <string>

#include "dkrt_testing.h"

namespace dkrt {
namespace {

// Keyed by function name: how often it was called, the result its injected failure returns, and
// how many calls still pass before that failure.
struct Recorder {
  std::mutex lock;
  std::map<std::string, int32> calls;
  std::map<std::string, int32> failures;
  std::map<std::string, int32> skips;  // calls that pass before an injected failure
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

}  // namespace

// Every call is counted, failing or not. After DkrtTest_FailAfter(name, 2, 5), the first two calls
// see skip 2 and then 1 and pass. The third sees 0, drops both entries and returns 5, and the
// fourth passes again, so a failure fires once.
std::optional<int32> RecordCall(const char* name) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  ++r.calls[name];
  auto failure = r.failures.find(name);
  if (failure == r.failures.end()) return std::nullopt;
  auto skip = r.skips.find(name);
  if (skip != r.skips.end()) {
    if (skip->second-- > 0) return std::nullopt;
    r.skips.erase(skip);
  }
  int32 result = failure->second;
  r.failures.erase(failure);
  return result;
}

void ResetRecorder() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  r.calls.clear();
  r.failures.clear();
  r.skips.clear();
}

}  // namespace dkrt

extern "C" int32 DkrtTest_CallCount(const char* name) {
  dkrt::Recorder& r = dkrt::TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  auto found = r.calls.find(name);
  return found == r.calls.end() ? 0 : found->second;
}

// Clearing any skip makes the very next call fail.
extern "C" void DkrtTest_FailNext(const char* name, int32 result) {
  dkrt::Recorder& r = dkrt::TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  r.failures[name] = result;
  r.skips.erase(name);
}

// Replaces any earlier injection for the same name, skip count included.
extern "C" void DkrtTest_FailAfter(const char* name, int32 skip, int32 result) {
  dkrt::Recorder& r = dkrt::TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  r.failures[name] = result;
  r.skips[name] = skip;
}
