// LStrOutput: a text stream that appends to a host string in a data-zone handle.
#include "format/lstroutput.h"

#include <cstring>

#include "diagnostics/debugstream.h"
#include "diagnostics/dkexcept.h"
#include "format/printf.h"
#include "memory/memory.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {
// Only the first allocation uses this size, since VPrintf sets the handle size from the count on
// every write.
constexpr uint32 kInitialHandleSize = 68;
}

LStrOutput::LStrOutput(int32 enabled)
    : handle_(reinterpret_cast<LStrHandle>(DSNewHandle(kInitialHandleSize))), enabled_(enabled) {
  if (!handle_) throw DKExcept(kMemFullErr, "LStrOutput could not allocate LStr Handle", __FILE__, __LINE__);
  (*handle_)->cnt = 0;
}

LStrOutput::~LStrOutput() {
  if (handle_) DSDisposeHandle(reinterpret_cast<DSHandle>(handle_));
}

MgErr LStrOutput::Open(int32) { return kNoErr; }

// Always returns 0, whether VPrintf appended the text or dropped it.
int32 LStrOutput::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
  return 0;
}

int32 LStrOutput::VPrintf(const char* format, va_list args) {
  if (!handle_ || !*handle_ || !enabled_ || !format) return 0;
  const auto length = static_cast<int32>(std::strlen(format));
  // A va_list can be walked only once, so the sizing pass runs on a copy and leaves args for the
  // writing pass.
  va_list counting;
  va_copy(counting, args);
  // A null buffer of size 0 makes FormatToBuffer only measure. The handle is then grown to header
  // + current count + needed bytes, and the text goes right after the existing characters. No
  // terminator is added; cnt alone gives the length.
  const int32 needed = FormatToBuffer(nullptr, 0, format, length, counting);
  va_end(counting);
  const int32 current = (*handle_)->cnt;
  // Keeps the new size within int32. On this or a failed resize the text is dropped and cnt stays.
  if (needed > INT32_MAX - kLStrHeaderSize - current) return 0;
  if (DSSetHandleSize(reinterpret_cast<DSHandle>(handle_),
                      static_cast<uint32>(kLStrHeaderSize + current + needed)) != kNoErr)
    return 0;
  char* at = reinterpret_cast<char*>((*handle_)->str) + current;
  const int32 written = FormatToBuffer(at, needed, format, length, args);
  // If the second pass wrote a different length, the handle stays grown but cnt is not advanced,
  // so the written bytes are not counted as text.
  if (written != needed) {
    DK_DEBUG(kDbgSevFatal) << "";
    return 0;
  }
  (*handle_)->cnt = current + written;
  return 0;
}

void LStrOutput::Flush() {}
