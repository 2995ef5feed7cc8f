// The event data of one value change as it is posted to the host, and the host's value type of
// a FlexData value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binding/hostruntime.h"
#include "flexdata/flexdata.h"
#include "notifications/valuesample.h"

namespace kv::dkhbq::refnum {

// Posted with PostDKUserEvent; the host copies it during the call. Packed, little-endian.
#pragma pack(push, 1)
struct ValueChangeEventData {
  std::int32_t id;                          // the id given with the URL in the request
  kv::hbq::dk::host::DkVariant* variant;    // the value; null when it is void
  std::int16_t valueType;                   // ValueTypeOf the value's FlexData
  std::uint64_t timeFraction;               // units of 2^-64 s
  std::int64_t timeSeconds;                 // since 1904-01-01 UTC
  std::uint32_t status[2];                  // as the network client read them
  std::int32_t extra;                       // likewise
};
#pragma pack(pop)

static_assert(sizeof(void*) != 4 ||
              (sizeof(ValueChangeEventData) == 38 && offsetof(ValueChangeEventData, id) == 0 &&
               offsetof(ValueChangeEventData, variant) == 4 &&
               offsetof(ValueChangeEventData, valueType) == 8 &&
               offsetof(ValueChangeEventData, timeFraction) == 10 &&
               offsetof(ValueChangeEventData, timeSeconds) == 18 &&
               offsetof(ValueChangeEventData, status) == 26 &&
               offsetof(ValueChangeEventData, extra) == 34));

// The host's value type of a void value.
inline constexpr std::int16_t kVoidValueType = 0;

// The host's value type (0 to 10) by the FlexData's type code and, for arrays, its element
// type code. A failure while the type is read is reported and gives 0.
std::int16_t ValueTypeOf(const kv::hbq::FlexData& value);

// Posts one value change of id to the host's user event: the value as a FlexData, validated
// whole, made a host variant unless it is void (or holds no block), the event data filled
// from the sample, and the variant destroyed after the post. Answers the host's result of the
// post (nonzero: refused). A value that cannot be converted, a malformed FlexData block and
// a refused conversion raise their exceptions before anything is posted.
std::int32_t PostValueChange(kv::hbq::dk::host::UserEventRef event, std::int32_t id,
                             const ValueSample& sample);

}  // namespace kv::dkhbq::refnum
