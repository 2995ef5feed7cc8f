// The stand-in engine's user events for the value-change tests.
#include "notifications/tests/event_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "binding/tagbindhost.h"
#include "osdep/modules.h"

namespace kv::dkhbq::refnum::testing {

namespace engine = kv::hbq::dk::testing;

namespace {

// Looks the symbol up by name in the loaded engine module and casts it to the pointer type F; a
// missing symbol records a non-fatal test failure and leaves *out null, so the lookup of the other
// names still goes on.
template <typename F>
void Find(F* out, const char* name) {
  *out = reinterpret_cast<F>(kv::hbq::osdep::FindSymbol(engine::Dkrt(), name));
  if (!*out) ADD_FAILURE() << "the engine lacks " << name;
}

}  // namespace

const EventApi& Events() {
  // A function-local static, so the lookups run once, on the first call, against the module Dkrt()
  // returns then; every later call returns the same table.
  static const EventApi api = [] {
    EventApi a{};
    Find(&a.FireCleanup, "DkrtTest_FireCleanup");
    Find(&a.FailAfter, "DkrtTest_FailAfter");
    Find(&a.SetUserEventVariant, "DkrtTest_SetUserEventVariant");
    Find(&a.TakenEventValue, "DkrtTest_TakenEventValue");
    Find(&a.KeepUserEvents, "DkrtTest_KeepUserEvents");
    Find(&a.UserEventPosts, "DkrtTest_UserEventPosts");
    return a;
  }();
  return api;
}

void UseEngine() {
  // An ASSERT inside a void helper returns only from UseEngine, not from the calling test, so a
  // test goes on after this failure.
  ASSERT_NE(engine::Dkrt(), nullptr);
  kv::hbq::dk::tagbind::gBinding.SetModule(engine::Dkrt());
  engine::Engine().Reset();
}

kv::hbq::dk::host::UserEventRef NewValueChangeEvent() {
  auto event = engine::Engine().NewUserEvent(sizeof(ValueChangeEventData));
  // Tells the engine at which byte offset of the event data the variant pointer sits, so each post
  // can keep that variant's FlexData block for TakenEventValue.
  Events().SetUserEventVariant(event, offsetof(ValueChangeEventData, variant));
  return event;
}

bool TakeEvent(kv::hbq::dk::host::UserEventRef event, PostedEvent& out) {
  ValueChangeEventData packed;
  // On an empty queue this returns false and leaves out as it was.
  if (!engine::Engine().TakeUserEvent(event, &packed)) return false;
  // Copied field by field, so PostedEvent's layout need not match the packed event data.
  out.data.id = packed.id;
  out.data.variant = packed.variant;
  out.data.valueType = packed.valueType;
  out.data.timeFraction = packed.timeFraction;
  out.data.timeSeconds = packed.timeSeconds;
  out.data.status[0] = packed.status[0];
  out.data.status[1] = packed.status[1];
  out.data.extra = packed.extra;
  // A two-step query: with no buffer it answers the size of the value kept for the event just
  // taken, then a second call fills the buffer; a size of zero empties out.value and skips the
  // second call.
  out.value.resize(static_cast<size_t>(Events().TakenEventValue(nullptr, 0)));
  if (!out.value.empty()) {
    Events().TakenEventValue(out.value.data(), static_cast<int32>(out.value.size()));
  }
  return true;
}

std::vector<PostedEvent> TakeEvents(kv::hbq::dk::host::UserEventRef event) {
  std::vector<PostedEvent> events;
  // One PostedEvent is reused and copied on each push; TakeEvent resizes its value every time, so
  // no bytes of an earlier event carry over.
  PostedEvent one;
  while (TakeEvent(event, one)) events.push_back(one);
  return events;
}

}  // namespace kv::dkhbq::refnum::testing
