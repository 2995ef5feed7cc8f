// Fuzzes the saturating decimal reader: it stays within the given length, moves only past
// digits it read, and gives a value inside the range of every target type.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/numtostr.h"
#include "numeric/numtypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy: a read past the length is caught by the address sanitizer.
  std::vector<char> text(data, data + size);
  for (int32 type : {kNumInt8, kNumInt16, kNumInt32, kNumUInt8, kNumUInt16, kNumUInt32}) {
    const char* p = text.data();
    const int32 v = DecimalTextToInteger(&p, static_cast<int32>(size), type);
    if (p < text.data() || p > text.data() + size) __builtin_trap();
    if (p != text.data() && (p[-1] < '0' || p[-1] > '9')) __builtin_trap();
    if (p == text.data() && v != 0) __builtin_trap();
    const bool inRange = type == kNumInt8    ? v >= -128 && v <= 127
                         : type == kNumInt16 ? v >= -32768 && v <= 32767
                         : type == kNumUInt8 ? v >= 0 && v <= 255
                         : type == kNumUInt16 ? v >= 0 && v <= 65535
                                              : true;
    if (!inRange) __builtin_trap();
  }
  return 0;
}
