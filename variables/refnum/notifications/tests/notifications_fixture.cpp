// The host program's side of value-change notifications for the tests.
#include "notifications/tests/notifications_fixture.h"

#include <cstddef>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"

namespace kv::dkhbq::refnum::testing {

namespace tagbind = kv::hbq::dk::tagbind;

namespace {

// Reports may be made on any thread, so every access to gReports holds this lock.
std::mutex gReportLock;
std::vector<std::string> gReports;

// Only the box text is kept, and a null text is stored as an empty string; every report is
// answered with 1.
int32_t CatchReport(void*, const char* text, const char*, uint32_t) {
  std::lock_guard<std::mutex> guard(gReportLock);
  gReports.emplace_back(text ? text : "");
  return 1;
}

}  // namespace

// Returns a copy taken under the lock, so callers read it without holding the lock.
std::vector<std::string> Reports() {
  std::lock_guard<std::mutex> guard(gReportLock);
  return gReports;
}

void ForgetReports() {
  std::lock_guard<std::mutex> guard(gReportLock);
  gReports.clear();
}

// Installs the pair of report calls and keeps the ones it replaced, then clears earlier reports so
// a catcher starts with none.
ReportCatcher::ReportCatcher()
    : previous_(kv::hbq::exception::SetReportCalls({[] { return int32_t{1}; }, CatchReport})) {
  ForgetReports();
}

// Puts back the calls this catcher replaced; nested catchers must end in reverse order for the
// outermost calls to come back.
ReportCatcher::~ReportCatcher() { kv::hbq::exception::SetReportCalls(previous_); }

// Frees every array and string handle made by Urls and Ids; handles returned by them must not be
// used once the object is gone.
HostArrays::~HostArrays() {
  for (void* handle : handles_) tagbind::DSDisposeHandle(static_cast<UHandle>(handle));
}

EVTStringArrayHandle HostArrays::Urls(const std::vector<std::string>& texts) {
  std::lock_guard<std::mutex> guard(lock_);
  // Room for the count and one pointer more than there are texts; for three texts that is the
  // offset of elements plus four handle sizes.
  size_t size = offsetof(EVTStringArray, elements) + sizeof(LStrHandle) * (texts.size() + 1);
  auto array = reinterpret_cast<EVTStringArrayHandle>(tagbind::DSNewHClr(uint32(size)));
  handles_.push_back(array);
  (*array)->count = int32_t(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // Each string starts as a 4-byte handle; StringToLStr receives its address and can change it,
    // so the handle is recorded only after the conversion.
    auto text = reinterpret_cast<LStrHandle>(tagbind::DSNewHClr(4));
    kv::hbq::dk::StringToLStr(kv::hbq::String(texts[i].c_str()), &text);
    handles_.push_back(text);
    (*array)->elements[i] = text;
  }
  return array;
}

EVTIdArrayHandle HostArrays::Ids(const std::vector<int32_t>& ids) {
  std::lock_guard<std::mutex> guard(lock_);
  // As in Urls: the count, then one element slot more than there are ids.
  size_t size = offsetof(EVTIdArray, elements) + sizeof(int32_t) * (ids.size() + 1);
  auto array = reinterpret_cast<EVTIdArrayHandle>(tagbind::DSNewHClr(uint32(size)));
  handles_.push_back(array);
  (*array)->count = int32_t(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) (*array)->elements[i] = ids[i];
  return array;
}

// values is reserved before the loop so that &values.back() held in each ReduvizSample stays
// valid; a reallocation would leave earlier samples pointing at freed values.
int32_t Queue(int32_t id, const std::vector<QueuedSample>& samples, bool burst) {
  std::vector<VarData> values;
  values.reserve(samples.size());
  std::vector<ReduvizSample> queued;
  for (const QueuedSample& s : samples) {
    values.emplace_back(s.value, VarData::kRepDouble);
    queued.push_back(ReduvizSample{s.flags, &values.back(), {s.status0, s.status1}, s.extra,
                                   s.fileTime});
  }
  return ReduvizTest_Queue(id, queued.data(), int32_t(queued.size()), burst ? 1 : 0);
}

}  // namespace kv::dkhbq::refnum::testing
