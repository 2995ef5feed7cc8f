// The engine's clock where the manager core has none of its own: seconds since 1904.
#include <chrono>
#include <type_traits>

#include "binding/hostruntime.h"

namespace {

// Seconds from 1 January 1904 to 1 January 1970, both UTC.
constexpr double kEpoch1904To1970 = 2082844800.0;

}  // namespace

extern "C" void GetFloat64Time(double* out) {
  using namespace std::chrono;
  if (out) *out = duration<double>(system_clock::now().time_since_epoch()).count() + kEpoch1904To1970;
}

static_assert(std::is_same_v<decltype(GetFloat64Time), kv::hbq::dk::host::GetFloat64TimeFn>);
