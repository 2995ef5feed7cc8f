// The engine's clock is the manager core's: referencing it links it into the engine.
#include <type_traits>

#include "binding/hostruntime.h"
#include "time/abstime.h"

extern const void* const gCoreClock;
const void* const gCoreClock = reinterpret_cast<const void*>(&GetFloat64Time);

static_assert(std::is_same_v<decltype(GetFloat64Time), kv::hbq::dk::host::GetFloat64TimeFn>);
