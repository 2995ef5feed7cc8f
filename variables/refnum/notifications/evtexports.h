// The EVT_ exports through which Dravik programs receive the value changes of shared
// variables as host user events. Every result is a code, 0 for success.
#pragma once

#include <cstdint>

#include "base/dktypes.h"

// Host arrays: the count, then the elements.
struct EVTStringArray {
  int32_t count;
  LStrHandle elements[1];
};
using EVTStringArrayHandle = EVTStringArray**;
struct EVTIdArray {
  int32_t count;
  int32_t elements[1];
};
using EVTIdArrayHandle = EVTIdArray**;

extern "C" {
int32_t EVT_EnableValueChangeNotifications(uint32_t* eventRef);
int32_t EVT_RequestValueChangeNotifications(uint32_t* eventRef, void* context,
                                            EVTStringArrayHandle urls, EVTIdArrayHandle ids,
                                            uint32_t mode);
int32_t EVT_CancelValueChangeNotifications(uint32_t* eventRef, EVTIdArrayHandle ids);
int32_t EVT_DisableValueChangeNotifications(uint32_t* eventRef);
}
