// codepacker's stand-alone DBPrintf: console messages to the standard error stream.
#include <cstdarg>
#include <cstdio>

#include "format/printf.h"
#include "strings/cstr.h"
#include "packoptions.h"

namespace {

int32 gMessagesPrinted = 0;
bool gFormatting = false;

}  // namespace

void PackerPrintLine(const char* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int32 DBPrintf(const char* format, ...) {
  // A message raised while one is being formatted would interleave with it.
  if (gFormatting) return gMessagesPrinted;
  gFormatting = true;
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int32 n = FormatToBuffer(buffer, sizeof buffer - 1, format, StrLen(format), args);
  va_end(args);
  buffer[n] = 0;
  PackerPrintLine(buffer);
  ++gMessagesPrinted;
  gFormatting = false;
  return gMessagesPrinted;
}
