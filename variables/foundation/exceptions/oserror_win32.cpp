// The system's texts of Windows errors.
#include <windows.h>

#include "exceptions/oserror.h"

namespace kv::hbq::osdep {

bool WindowsErrorText(std::int32_t error, String* text) {
  char* buffer = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return false;
  // System texts end in a full stop, a carriage return and a line feed: the full stop goes too.
  DWORD kept = length;
  for (DWORD i = 0; i < length; ++i) {
    if (buffer[i] == '\r') {
      kept = i == 0 ? 0 : i - 1;
      break;
    }
  }
  *text = String(buffer, kept);
  LocalFree(buffer);
  return true;
}

std::int32_t LastWindowsError() { return static_cast<std::int32_t>(GetLastError()); }

}  // namespace kv::hbq::osdep
