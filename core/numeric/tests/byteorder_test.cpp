// Byte order: the in-place swaps and the three endianizers.
#include "numeric/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "numeric/extended.h"

namespace {

// The bytes of 0x12345678 in big-endian order, so each endianizer's reading shows which order it
// treats as external on this little-endian host.
const uint8 kFourBytes[4] = {0x12, 0x34, 0x56, 0x78};

// Read while the program's static objects are initialised, before main: the instances must
// be usable then, whatever the order in which units are initialised.
const uint32 kReadBeforeMain = gSwappingEndianizer.Get32(kFourBytes);

// One row per endianizer with what it should do: whether it reverses bytes, and how many bytes an
// extended value takes in its external form.
struct Instance {
  const char* name;
  const Endianizer& endianizer;
  bool swaps;
  int32 extendedSize;
};

// Both byte-order endianizers use the 16-byte portable form of an extended value. The native one
// keeps the 10 host bytes.
const Instance kInstances[] = {
    {"swapping", gSwappingEndianizer, true, 16},
    {"non-swapping", gNonSwappingEndianizer, false, 16},
    {"native", gNativeEndianizer, false, 10},
};

// Distinct bytes 0x11, 0x22 and so on, so a reversal, a partial copy or an overrun all show. The
// sixteenth byte wraps to 0x10 and is still distinct.
std::vector<uint8> Sequence(int count) {
  std::vector<uint8> bytes(count);
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8>(0x11 * (i + 1));
  return bytes;
}

TEST(SwapBytes, ReversesInPlace) {
  uint8 two[2] = {0xAB, 0xCD};
  SwapBytes16(two);
  EXPECT_EQ(two[0], 0xCD);
  EXPECT_EQ(two[1], 0xAB);
  uint8 four[4] = {1, 2, 3, 4};
  SwapBytes32(four);
  const uint8 expected[4] = {4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(four, expected, 4));
}

TEST(Endianizer, GetReadsInTheExternalOrder) {
  EXPECT_EQ(kReadBeforeMain, 0x12345678u);
  for (const Instance& in : kInstances) {
    SCOPED_TRACE(in.name);
    // On this host a non-swapping read takes the first byte as the lowest, giving 0x78563412.
    EXPECT_EQ(in.endianizer.Get32(kFourBytes), in.swaps ? 0x12345678u : 0x78563412u);
    EXPECT_EQ(in.endianizer.Get16(kFourBytes), in.swaps ? 0x1234 : 0x3412);
    EXPECT_EQ(in.endianizer.ExtendedSize(), in.extendedSize);
    EXPECT_EQ(in.endianizer.SwapsBytes(), in.swaps ? 1 : 0);
  }
}

TEST(Endianizer, InAndOutReverseOrCopyEveryWidth) {
  using Move = void (Endianizer::*)(const void*, void*) const;
  struct Width {
    int bytes;
    Move in;
    Move out;
  };
  const Width widths[] = {{2, &Endianizer::In16, &Endianizer::Out16},
                          {4, &Endianizer::In32, &Endianizer::Out32},
                          {8, &Endianizer::In64, &Endianizer::Out64},
                          {16, &Endianizer::In128, &Endianizer::Out128}};
  for (const Instance& in : kInstances) {
    for (const Width& w : widths) {
      SCOPED_TRACE(testing::Message() << in.name << ", " << w.bytes << " bytes");
      const std::vector<uint8> source = Sequence(w.bytes);
      std::vector<uint8> expected = source;
      if (in.swaps) expected.assign(source.rbegin(), source.rend());
      // The buffer is one byte longer than the width and filled with 0xCD, so a write past the
      // width shows in its last byte.
      std::vector<uint8> moved(w.bytes + 1, 0xCD);
      (in.endianizer.*w.in)(source.data(), moved.data());
      EXPECT_EQ(std::vector<uint8>(moved.begin(), moved.begin() + w.bytes), expected);
      EXPECT_EQ(moved[w.bytes], 0xCD);
      // Refilled so that Out cannot pass by finding the bytes In already left there.
      std::fill(moved.begin(), moved.end(), 0xCD);
      (in.endianizer.*w.out)(source.data(), moved.data());
      EXPECT_EQ(std::vector<uint8>(moved.begin(), moved.begin() + w.bytes), expected);
      // In place, as callers convert a buffer they have just read.
      std::vector<uint8> inPlace = source;
      (in.endianizer.*w.in)(inPlace.data(), inPlace.data());
      EXPECT_EQ(inPlace, expected);
    }
  }
}

// For 1.0 the portable form is the sign and exponent word 0x3FFF (bias 16383, exponent 0) and then
// zeros. The integer bit is implied, so all 63 fraction bits are 0.
TEST(Endianizer, ExtendedValuesTravelInTheirExternalForm) {
  uint8 one[kExtendedBytes];
  WriteExtended(1.0L, one);
  std::vector<uint8> bigEndian(16, 0);
  bigEndian[0] = 0x3F;
  bigEndian[1] = 0xFF;
  const std::vector<uint8> littleEndian(bigEndian.rbegin(), bigEndian.rend());
  const std::vector<uint8> native(one, one + kExtendedBytes);
  const std::vector<uint8>* forms[] = {&bigEndian, &littleEndian, &native};

  // The forms array follows the order of kInstances: swapping, then non-swapping, then native.
  for (int k = 0; k < 3; ++k) {
    const Instance& in = kInstances[k];
    SCOPED_TRACE(in.name);
    // The buffer is sized to the instance's external form and prefilled, so any byte OutExtended
    // leaves unwritten shows as 0xCD.
    std::vector<uint8> external(in.extendedSize, 0xCD);
    in.endianizer.OutExtended(one, external.data());
    EXPECT_EQ(external, *forms[k]);
    uint8 back[kExtendedBytes] = {};
    in.endianizer.InExtended(forms[k]->data(), back);
    // Reading each expected external form back must give exactly 1.0, whatever the layout.
    EXPECT_EQ(ReadExtended(back), 1.0L);
  }
}

}  // namespace
