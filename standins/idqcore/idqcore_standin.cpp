// The stand-in search service: its 69 functions record each call and answer from their
// arguments, kvPostDelayLoad counts the loads it is told of, and the test interface reports both.
#include "idqcore_standin.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <type_traits>

namespace idqcore {
namespace {

// Everything recorded, shared by all threads that call into the library.
struct Recorder {
  std::mutex mutex;
  uint32_t callCount = 0;
  CallRecord lastCall = {};

  std::condition_variable postDelayLoadArrived;
  uint32_t postDelayLoadCount = 0;
  uint32_t postDelayLoadInside = 0;
  uint32_t postDelayLoadPeak = 0;
  uint32_t holdCallers = 0;
  std::chrono::milliseconds holdTimeout{0};
};

Recorder& recorder() {
  static Recorder instance;
  return instance;
}

uint32_t recordCall(const char* function, std::initializer_list<uint32_t> arguments) {
  Recorder& r = recorder();
  const std::lock_guard lock(r.mutex);
  ++r.callCount;
  r.lastCall = {};
  r.lastCall.argumentCount = static_cast<uint32_t>(arguments.size());
  std::copy(arguments.begin(), arguments.end(), r.lastCall.arguments);
  strncpy(r.lastCall.function, function, kMaxFunctionName - 1);
  return answerFor(function, r.lastCall.arguments, r.lastCall.argumentCount);
}

}  // namespace
}  // namespace idqcore

#define IDQ_CONVENTION_Stdcall __attribute__((stdcall))
#define IDQ_CONVENTION_Cdecl __attribute__((cdecl))
#define IDQ_CONVENTION_Fastcall __attribute__((fastcall))
#define IDQ_CONVENTION_Regparm __attribute__((regparm(3)))

#define IDQ_PARAMETERS_0 void
#define IDQ_PARAMETERS_1 uint32_t a0
#define IDQ_PARAMETERS_2 IDQ_PARAMETERS_1, uint32_t a1
#define IDQ_PARAMETERS_3 IDQ_PARAMETERS_2, uint32_t a2
#define IDQ_PARAMETERS_4 IDQ_PARAMETERS_3, uint32_t a3
#define IDQ_PARAMETERS_5 IDQ_PARAMETERS_4, uint32_t a4

#define IDQ_ARGUMENTS_0
#define IDQ_ARGUMENTS_1 a0
#define IDQ_ARGUMENTS_2 IDQ_ARGUMENTS_1, a1
#define IDQ_ARGUMENTS_3 IDQ_ARGUMENTS_2, a2
#define IDQ_ARGUMENTS_4 IDQ_ARGUMENTS_3, a3
#define IDQ_ARGUMENTS_5 IDQ_ARGUMENTS_4, a4

// The assembler name keeps the exported name free of the stdcall and fastcall decorations.
#define IDQ_DEFINE_FUNCTION(rest, convention, count)                                     \
  extern "C" uint32_t IDQ_CONVENTION_##convention Ski##rest(IDQ_PARAMETERS_##count)      \
      __asm__("_Ski" #rest);                                                             \
  uint32_t IDQ_CONVENTION_##convention Ski##rest(IDQ_PARAMETERS_##count) {               \
    return idqcore::recordCall("Ski" #rest, {IDQ_ARGUMENTS_##count});                    \
  }

IDQCORE_FUNCTIONS(IDQ_DEFINE_FUNCTION)

// Called by the proxy, with no arguments, after each load of the library it makes. Two threads
// that load the library at the same time both call it, so it must be safe to run concurrently
// and more than once.
extern "C" void kvPostDelayLoad() {
  idqcore::Recorder& r = idqcore::recorder();
  std::unique_lock lock(r.mutex);
  const uint32_t arrival = ++r.postDelayLoadCount;
  ++r.postDelayLoadInside;
  r.postDelayLoadPeak = std::max(r.postDelayLoadPeak, r.postDelayLoadInside);
  r.postDelayLoadArrived.notify_all();
  if (arrival < r.holdCallers) {
    r.postDelayLoadArrived.wait_for(lock, r.holdTimeout,
                                    [&r] { return r.postDelayLoadCount >= r.holdCallers; });
  }
  --r.postDelayLoadInside;
}

extern "C" uint32_t IdqStandinCallCount() {
  idqcore::Recorder& r = idqcore::recorder();
  const std::lock_guard lock(r.mutex);
  return r.callCount;
}

extern "C" bool IdqStandinLastCall(idqcore::CallRecord* record) {
  idqcore::Recorder& r = idqcore::recorder();
  const std::lock_guard lock(r.mutex);
  if (r.callCount == 0) return false;
  *record = r.lastCall;
  return true;
}

extern "C" uint32_t IdqStandinPostDelayLoadCount() {
  idqcore::Recorder& r = idqcore::recorder();
  const std::lock_guard lock(r.mutex);
  return r.postDelayLoadCount;
}

extern "C" uint32_t IdqStandinPostDelayLoadPeak() {
  idqcore::Recorder& r = idqcore::recorder();
  const std::lock_guard lock(r.mutex);
  return r.postDelayLoadPeak;
}

extern "C" void IdqStandinHoldPostDelayLoad(uint32_t callers, uint32_t timeoutMilliseconds) {
  idqcore::Recorder& r = idqcore::recorder();
  const std::lock_guard lock(r.mutex);
  r.holdCallers = callers;
  r.holdTimeout = std::chrono::milliseconds(timeoutMilliseconds);
}

// The typedefs in the header are what the tests call these through.
static_assert(std::is_same_v<decltype(&IdqStandinCallCount), idqcore::CallCountFunction>);
static_assert(std::is_same_v<decltype(&IdqStandinLastCall), idqcore::LastCallFunction>);
static_assert(
    std::is_same_v<decltype(&IdqStandinPostDelayLoadCount), idqcore::PostDelayLoadCountFunction>);
static_assert(
    std::is_same_v<decltype(&IdqStandinPostDelayLoadPeak), idqcore::PostDelayLoadPeakFunction>);
static_assert(
    std::is_same_v<decltype(&IdqStandinHoldPostDelayLoad), idqcore::HoldPostDelayLoadFunction>);
