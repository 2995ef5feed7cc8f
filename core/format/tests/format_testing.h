// Test helpers: run the printf engine into a string, with the decimal separator set.
#pragma once

#include <cstdarg>
#include <cstring>
#include <string>

#include "format/printf.h"

// Sets the engine's default separator for one test and puts the old one back.
class ScopedDecimalSeparator {
 public:
  explicit ScopedDecimalSeparator(uint8 separator) : old_(DefaultDecimalSeparator()) {
    SetDefaultDecimalSeparator(separator);
  }
  ~ScopedDecimalSeparator() { SetDefaultDecimalSeparator(old_); }

 private:
  uint8 old_;
};

// Formats into a buffer of `size` bytes (a null buffer counts) and returns the text written.
inline std::string FormatWithSize(int32 size, const char* format, ...) {
  char buffer[1024];
  std::memset(buffer, '#', sizeof buffer);
  va_list args;
  va_start(args, format);
  const int32 n = FormatToBuffer(buffer, size, format, static_cast<int32>(std::strlen(format)), args);
  va_end(args);
  return std::string(buffer, static_cast<size_t>(n));
}

#define DK_FORMAT(...) FormatWithSize(1024, __VA_ARGS__)
