#pragma once

#include <cstdint>

// What the test plug-in reports for one text shown in its form on the Qt thread.
struct QtFrameResult {
  int32_t width;       // extent of the text in pixels
  int32_t ink;         // dark pixels of the rendered label
  uint32_t qtThread;   // Windows thread id of the Qt application's thread
  char platform[16];   // the Qt platform plugin's name, NUL-terminated
};
static_assert(sizeof(QtFrameResult) == 28, "QtFrameResult is shared between modules");

// int32_t __cdecl QtFrameShow(const char* utf8, QtFrameResult* out): shows the text on the Qt
// thread, started on the first call; 0 on success.
using QtFrameShowFn = int32_t(__cdecl*)(const char* utf8, QtFrameResult* out);
