// What tests ask of the stand-in real-time library beyond its entry: samples to deliver per
// subscription id, failures to inject, and counts of its objects and calls.
//
// Each real-time object delivers on a worker thread of its own: a queued notification calls
// the receiver's OnValueChangeWithStatus (or OnValueChange when the receiver does not answer
// IID_IOrbelRealTimeReceiver2) with the id, never under a lock of the stand-in. An item's Read
// takes the oldest of its queued samples.
#pragma once

#include <cstdint>

#include "orbel.h"
#include "vardata/vardata.h"

extern "C" {

// One sample as Read gives it; flags name the parts that Read writes (kRead* of orbel.h).
struct ReduvizSample {
  std::uint32_t flags;
  const kv::hbq::VarData* value;  // copied when queued
  std::uint32_t status[2];
  std::int32_t extra;
  std::uint64_t fileTime;
};

// Waits until no notification is pending, then forgets counts, scripts and queued samples.
void ReduvizTest_Reset();
// Queues the samples on every live item of the id and notifies each such receiver once per
// sample, or once for all of them when burst is 1 (a reader in drain mode takes the rest).
// Answers the number of items that got the samples.
std::int32_t ReduvizTest_Queue(std::int32_t id, const ReduvizSample* samples, std::int32_t count,
                               std::int32_t burst);
// Waits until every notification queued so far has been delivered; 1, or 0 after timeout.
std::int32_t ReduvizTest_WaitDelivered(std::int32_t milliseconds);
// The next count Subscribe calls fail with result (negative), before anything is made.
void ReduvizTest_FailSubscribe(std::int32_t count, std::int32_t result);
// From now on _NewOrbelRealTime@12 gives no object and answers result (0: give objects again).
void ReduvizTest_RefuseRealTime(std::int32_t result);
// Items subscribed from now on answer IID_IOrbelItemValue (1) or not (0); 1 at first.
void ReduvizTest_SetValueInterface(std::int32_t present);
// When the last reference to an item of the id goes, its receiver is still called once more
// for the id, as a notification already under way would be.
void ReduvizTest_LateDelivery(std::int32_t id);
// Counts: real-time objects and items alive, and calls by name ("NewOrbelRealTime",
// "Subscribe", "Read", "Notify") since the last reset.
std::int32_t ReduvizTest_LiveRealTimes();
std::int32_t ReduvizTest_LiveItems();
std::int32_t ReduvizTest_CallCount(const char* name);
// What the last Subscribe was given: the URL text (its length answered, at most size - 1
// characters copied with a NUL), and the options record.
std::int32_t ReduvizTest_LastUrl(char16_t* text, std::int32_t size);
void ReduvizTest_LastOptions(kv::orbel::SubscribeOptions* options);
// The session the real-time object made last was given (null for none).
void* ReduvizTest_LastSession();

}  // extern "C"
