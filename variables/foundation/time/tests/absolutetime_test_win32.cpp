// AbsTime on a thread whose x87 precision control a host has set to 53 bits.
#include <float.h>

#include <gtest/gtest.h>

#include "time/absolutetime.h"

namespace kv::hbq {
namespace {

TEST(AbsTimeWin32, ExtendedValueKeepsSixtyFourBitsUnder53BitPrecision) {
  unsigned int saved = _controlfp(0, 0);
  _controlfp(_PC_53, _MCW_PC);
  long double value = AbsTime::FromParts(0x7FFFFFFF, 0xFFFFFFFF00000000ULL).ToLongDouble();
  _controlfp(saved, _MCW_PC);
  EXPECT_EQ(value, 0x1p31L - 0x1p-32L);
}

}  // namespace
}  // namespace kv::hbq
