// StringOutput: the core's abstract text stream.
#pragma once

#include <cstdarg>

#include "base/dktypes.h"

// Slot order: destructor, Open, Printf, VPrintf, Flush.
class StringOutput {
 public:
  virtual ~StringOutput() = default;
  virtual MgErr Open(int32 mode) = 0;
  virtual int32 Printf(const char* format, ...) = 0;
  virtual int32 VPrintf(const char* format, va_list args) = 0;
  virtual void Flush() = 0;
};
