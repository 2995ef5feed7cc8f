// The host-variant reader against descriptors and flattened data built here.
#include <gtest/gtest.h>

#include <vector>

#include "exceptions/exceptions.h"
#include "time/absolutetime.h"
#include "vardata/hostdata.h"
#include "vardata/vardata.h"

namespace kv::hbq {
namespace {

using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// A descriptor of the type word and its type-specific words, its size word in front.
Words Descriptor(uint16_t typeWord, const Words& rest = {}, uint16_t extraBytes = 0) {
  // The size word counts the whole descriptor in bytes, its own two and the type word's two
  // included: Descriptor(0x30, {0xFFFF, 0xFFFF}) gives {8, 0x30, 0xFFFF, 0xFFFF}.
  Words words{static_cast<uint16_t>(4 + 2 * rest.size() + extraBytes), typeWord};
  words.insert(words.end(), rest.begin(), rest.end());
  // The extra bytes are added as zero words at the end, so the declared size still matches the
  // words present.
  words.resize(words.size() + extraBytes / 2);
  return words;
}

Words ArrayOf(const Words& element) {
  // One dimension whose size words are 0xFFFF 0xFFFF; the failure cases below show two dimensions
  // or a fixed size raise UnableToConvert. The element's own descriptor follows, size word and
  // all.
  Words rest{1, 0xFFFF, 0xFFFF};
  rest.insert(rest.end(), element.begin(), element.end());
  return Descriptor(0x40, rest);
}

// Besides the value, checks that each cursor stopped exactly at its end, so a reader that skips or
// over-reads fails even when the value comes out right.
VarData Read(const Words& descriptor, const Bytes& data, String* name = nullptr) {
  const uint16_t* d = descriptor.data();
  const uint8_t* p = data.data();
  VarData out;
  String found;
  DKVariantToVarData(out, d, descriptor.data() + descriptor.size(), p, data.data() + data.size(),
                     found);
  EXPECT_EQ(d, descriptor.data() + descriptor.size());
  EXPECT_EQ(p, data.data() + data.size());
  if (name) *name = found;
  return out;
}

TEST(HostData, ScalarsTexts) {
  struct Case {
    Words descriptor;
    Bytes data;
    uint32_t type;
    double number;
  } cases[] = {
      {Descriptor(0x00), {}, 1, 0},
      {Descriptor(0x01), {0xFE}, 0x10003, -2},
      {Descriptor(0x02), {0xFF, 0xFE}, 0x20003, -2},
      {Descriptor(0x03), {0x80, 0, 0, 0}, 0x30003, -2147483648.0},
      {Descriptor(0x05), {0xFE}, 0x40003, 254},
      {Descriptor(0x06), {0xFF, 0xFE}, 0x50003, 65534},
      {Descriptor(0x07), {0xFF, 0xFF, 0xFF, 0xFF}, 0x60003, 4294967295.0},
      {Descriptor(0x09), {0x3F, 0xC0, 0, 0}, 0x70003, 1.5},
      {Descriptor(0x0A), {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, 3, 3.141592653589793},
      {Descriptor(0x21), {0x02}, 2, 1},
      {Descriptor(0x21), {0x00}, 2, 0},
      // The size word may declare more than the type needs.
      {Descriptor(0x02, {}, 2), {0x00, 0x07}, 0x20003, 7},
      // Bits of the type word other than the code and the name flag are not read.
      {Descriptor(0x1002), {0x00, 0x07}, 0x20003, 7},
  };
  // All data is big-endian: FF FE is -2 under code 0x02 but 65534 under code 0x06, and 80 00 00 00
  // under code 0x03 is the least 32-bit signed value.
  for (const Case& c : cases) {
    VarData value = Read(c.descriptor, c.data);
    EXPECT_EQ(value.Type(), c.type);
    EXPECT_DOUBLE_EQ(value.ToDouble(), c.number) << c.type;
  }

  // A text is a four-byte big-endian length followed by that many characters, with no terminator
  // in the data.
  VarData text = Read(Descriptor(0x30, {0xFFFF, 0xFFFF}), {0, 0, 0, 3, 'a', 'b', 'c'});
  EXPECT_EQ(text.GetAnsiString(), String("abc"));
  // Zero length still gives the ANSI text type word but no object, as VarData("") does.
  VarData empty = Read(Descriptor(0x30, {0xFFFF, 0xFFFF}), {0, 0, 0, 0});
  EXPECT_EQ(empty.Type(), 0x1005u);
  EXPECT_EQ(empty.Object(), nullptr);

  // Sixteen bytes: the first eight become the seconds, here 1, and the next eight the fraction,
  // here 0x8000000000000000.
  VarData time = Read(Descriptor(0x54), {0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(time.Kind(), VarData::kAbsoluteTime);
  AbsTime got;
  // The kind was asserted first, so the object can be cast to the time interface.
  static_cast<ITimeGuts*>(time.Object())->GetTime(&got);
  EXPECT_EQ(got.seconds, 1);
  EXPECT_EQ(got.fraction, 0x8000000000000000ull);
}

TEST(HostData, ArraysAndNames) {
  // Count 2 in four big-endian bytes, then two big-endian floats, the second being 2.0; each
  // element keeps the float type word.
  VarData floats = Read(ArrayOf(Descriptor(0x09)),
                        {0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0});
  ASSERT_EQ(floats.Kind(), VarData::kVector);
  ASSERT_EQ(floats.ElementCount(), 2u);
  EXPECT_EQ(floats.GetElement(0).Type(), 0x70003u);
  EXPECT_EQ(floats.GetElement(1).ToDouble(), 2.0);

  // A zero-count array reads as the empty value, type word 1, not as an empty vector.
  EXPECT_EQ(Read(ArrayOf(Descriptor(0x09)), {0, 0, 0, 0}).Type(), 1u);

  // Outer count 2; the first inner array has count 1 and the byte 7, the second count 0, which
  // reads as empty like the zero-count array above.
  VarData nested = Read(ArrayOf(ArrayOf(Descriptor(0x05))), {0, 0, 0, 2, 0, 0, 0, 1, 7, 0, 0, 0, 0});
  ASSERT_EQ(nested.ElementCount(), 2u);
  EXPECT_EQ(nested.GetElement(0).GetElement(0).ToDouble(), 7.0);
  EXPECT_EQ(nested.GetElement(1).Kind(), VarData::kEmpty);

  // The name "ab": length byte 2 in the high half, then the characters two to a word.
  String name;
  // The 0x4000 bit of the type word marks a name; the code 0x05 beneath it still reads its one
  // byte, 9.
  VarData named = Read(Descriptor(0x4005, {0x0261, 0x6200}), {9}, &name);
  EXPECT_EQ(named.ToDouble(), 9.0);
  EXPECT_EQ(name, String("ab"));
}

TEST(HostData, FailuresAndWhatTheyRaise) {
  enum Raised { kSyntax, kUnconvertible };
  Words deep = Descriptor(0x05);
  Bytes deepData;
  // One level past kMaxHostDataNesting; each array's four-byte count of 1 goes in front, since an
  // outer array's count is read before anything inside it.
  for (int i = 0; i < kMaxHostDataNesting + 1; ++i) {
    deep = ArrayOf(deep);
    deepData.insert(deepData.begin(), {0, 0, 0, 1});
  }
  // The byte of the innermost value, so only the depth limit can make this read fail.
  deepData.push_back(1);
  // The forged count asks for 0xFFFFFFFF voids where no data follows the count; in the last case
  // the counts 14 and 10 each fit the bytes left after them, yet their 24 voids exceed the 23
  // values (one per byte and one more) that 22 bytes allow.
  struct Case {
    const char* name;
    Words descriptor;
    Bytes data;
    Raised raised;
  } cases[] = {
      {"no descriptor", {}, {}, kSyntax},
      {"size below 2", {1, 0}, {}, kSyntax},
      {"size beyond the end", {8, 0}, {}, kSyntax},
      {"no type word", {2}, {}, kSyntax},
      {"declared end before what was read", {4, 0x30, 0xFFFF, 0xFFFF}, {0, 0, 0, 0}, kSyntax},
      {"data cut short", Descriptor(0x03), {0, 0, 1}, kSyntax},
      {"text cut short", Descriptor(0x30, {0xFFFF, 0xFFFF}), {0, 0, 0, 4, 'a'}, kSyntax},
      {"string words missing", {4, 0x30}, {0, 0, 0, 0}, kSyntax},
      {"name beyond the end", {4, 0x4000 | 0x05, 0x0200}, {1}, kSyntax},
      {"64-bit integer", Descriptor(0x04), Bytes(8), kUnconvertible},
      {"cluster", Descriptor(0x50), {}, kUnconvertible},
      {"variant", Descriptor(0x53), {}, kUnconvertible},
      {"fixed-length string", Descriptor(0x30, {0, 3}), {}, kUnconvertible},
      {"two dimensions", Descriptor(0x40, {2, 0xFFFF, 0xFFFF}), {}, kUnconvertible},
      {"fixed array", Descriptor(0x40, {1, 0, 0}), {}, kUnconvertible},
      // Void elements take no data: a forged count cannot make billions of them.
      {"forged count", ArrayOf(Descriptor(0x00)), {0xFF, 0xFF, 0xFF, 0xFF}, kSyntax},
      {"nesting too deep", deep, deepData, kUnconvertible},
      // Arrays of voids: each count fits the bytes left, together they make more values than
      // the data could hold.
      {"voids beyond the data",
       ArrayOf(ArrayOf(Descriptor(0x00))),
       {0, 0, 0, 2, 0, 0, 0, 14, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kSyntax},
  };
  // The declared-end case raises because its size word of 4 ends the descriptor before the two
  // string words the reader still needs.
  for (const Case& c : cases) {
    const uint16_t* d = c.descriptor.data();
    const uint8_t* p = c.data.data();
    // Preset to true so the kind check after the throw shows whether a failing read wrote out.
    VarData out = VarData::MakeBoolean(true);
    String name;
    auto read = [&] {
      DKVariantToVarData(out, d, c.descriptor.data() + c.descriptor.size(), p,
                         c.data.data() + c.data.size(), name);
    };
    if (c.raised == kSyntax) {
      EXPECT_THROW(read(), exception::SyntaxError) << c.name;
    } else {
      EXPECT_THROW(read(), exception::UnableToConvert) << c.name;
    }
    EXPECT_EQ(out.Kind(), VarData::kBoolean) << c.name << ": output written on failure";
  }
}

}  // namespace
}  // namespace kv::hbq
