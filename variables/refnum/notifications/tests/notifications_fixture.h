// A host program's side of value-change notifications for the tests: host arrays of URLs and
// ids, samples queued on the stand-in real-time library, the reports of unexpected
// exceptions, and events taken back from the stand-in engine.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "exceptions/report.h"
#include "notifications/evtexports.h"
#include "notifications/tests/event_fixture.h"
#include "reduviz_testing.h"

namespace kv::dkhbq::refnum::testing {

// Reports of unexpected exceptions, from any thread: the box texts.
std::vector<std::string> Reports();
void ForgetReports();
// Catches reports while it lives.
class ReportCatcher {
 public:
  ReportCatcher();
  ~ReportCatcher();

 private:
  kv::hbq::exception::ReportCalls previous_;
};

// Host arrays in the stand-in engine's handles, freed with the object.
class HostArrays {
 public:
  HostArrays() = default;
  HostArrays(const HostArrays&) = delete;
  HostArrays& operator=(const HostArrays&) = delete;
  ~HostArrays();
  EVTStringArrayHandle Urls(const std::vector<std::string>& texts);
  EVTIdArrayHandle Ids(const std::vector<int32_t>& ids);

 private:
  std::vector<void*> handles_;
  std::mutex lock_;
};

// One sample to queue: a double value and the other parts, all of them read unless flags say
// otherwise.
struct QueuedSample {
  double value;
  uint32_t status0 = 0;
  uint32_t status1 = 0;
  int32_t extra = 0;
  uint64_t fileTime = 0;
  uint32_t flags = kReadValue | kReadStatus | kReadTime | kReadExtra;
};
// Queues the samples on id's items, notifying once per sample or once for the burst; answers
// how many items got them.
int32_t Queue(int32_t id, const std::vector<QueuedSample>& samples, bool burst);

}  // namespace kv::dkhbq::refnum::testing
