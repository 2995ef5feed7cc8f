// The stand-in engine's user events as value changes arrive in them: the engine's calls for
// events beyond the common fixture's, and posted events taken back with their values.
#pragma once

#include <cstdint>
#include <vector>

#include "binding/tests/engine_fixture.h"
#include "notifications/valuechangeevent.h"

namespace kv::dkhbq::refnum::testing {

struct EventApi {
  decltype(&DkrtTest_FireCleanup) FireCleanup;
  decltype(&DkrtTest_FailAfter) FailAfter;
  decltype(&DkrtTest_SetUserEventVariant) SetUserEventVariant;
  decltype(&DkrtTest_TakenEventValue) TakenEventValue;
  decltype(&DkrtTest_KeepUserEvents) KeepUserEvents;
  decltype(&DkrtTest_UserEventPosts) UserEventPosts;
};
// Found by name in the loaded engine.
const EventApi& Events();

// Binds Tagbind's host functions to the stand-in engine and resets it.
void UseEngine();

// One posted event: its data, unpacked, and the FlexData block its variant held when it was
// posted.
struct PostedEvent {
  struct {
    int32_t id;
    const void* variant;
    int16_t valueType;
    uint64_t timeFraction;
    int64_t timeSeconds;
    uint32_t status[2];
    int32_t extra;
  } data;
  std::vector<uint8_t> value;
};

// A user event whose posts keep the event data and its value.
kv::hbq::dk::host::UserEventRef NewValueChangeEvent();
// The oldest posted event; false when none is queued.
bool TakeEvent(kv::hbq::dk::host::UserEventRef event, PostedEvent& out);
// Every queued event, oldest first.
std::vector<PostedEvent> TakeEvents(kv::hbq::dk::host::UserEventRef event);

}  // namespace kv::dkhbq::refnum::testing
