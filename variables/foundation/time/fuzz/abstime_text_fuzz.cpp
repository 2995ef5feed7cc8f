// Fuzz target of AbsTime's text reader: locale pictures become strftime formats that the run
// time always accepts, and any time is either written or refused as out of range.
#include <cstdint>
#include <cstring>

#include "exceptions/exceptions.h"
#include "time/timetext.h"

// Layout: 16 bytes of time, one byte of options, then two pictures separated by a zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  kv::hbq::AbsTime time;
  std::memcpy(&time.fraction, data, 8);
  std::memcpy(&time.seconds, data + 8, 8);
  uint8_t options = data[16];
  const char* pictures = reinterpret_cast<const char*>(data + 17);
  size_t rest = size - 17;
  const char* split = static_cast<const char*>(std::memchr(pictures, 0, rest));
  size_t firstLength = split ? size_t(split - pictures) : rest;
  kv::hbq::WString date = kv::hbq::LocalePictureToStrftime(pictures, firstLength + 1);
  kv::hbq::WString clock;
  if (split) clock = kv::hbq::LocalePictureToStrftime(split + 1, rest - firstLength);

  uint32_t digits = options & 3;
  int32_t zone = (options >> 2) & 3;
  bool timeFirst = (options & 16) != 0;
  const char16_t* suffix = (options & 32) ? date.c_str() : nullptr;
  try {
    kv::hbq::AbsTimeToString(time, date.c_str(), clock.c_str(), digits, zone, timeFirst, suffix);
  } catch (const kv::hbq::exception::OutOfRange&) {
    // times the calendar cannot hold; any other exception (InvalidArgument for a conversion
    // the run time does not know) escapes and is a finding
  }
  return 0;
}
