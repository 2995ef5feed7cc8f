// FlexData: layouts of the block kinds, what the bounds checks refuse, and the guarantees of
// copying and of a failed assignment.
#include "flexdata/flexdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "coretypes/tests/taskmem_faults.h"
#include "exceptions/exceptions.h"

namespace kv::hbq {
namespace {

// Little-endian block text: the total size first (filled in by Block), then the records.
class Bytes {
 public:
  // Low byte first, so U16(0x0302) appends 02 then 03; every multi-byte field the tests build is
  // little-endian this way.
  Bytes& U16(uint16_t v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
    return *this;
  }
  // The low 16 bits go first, which keeps the 32-bit value little-endian as a whole.
  Bytes& U32(uint32_t v) {
    U16(uint16_t(v));
    return U16(uint16_t(v >> 16));
  }
  Bytes& Raw(std::initializer_list<uint8_t> v) {
    bytes_.insert(bytes_.end(), v);
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  // A block: the total size and these bytes.
  std::vector<uint8_t> Block() const {
    Bytes b;
    // The size counts its own four bytes: Code(0x0302).U32(7) holds 6 bytes and becomes a 10-byte
    // block that starts with 10.
    b.U32(uint32_t(bytes_.size() + 4)).Append(*this);
    return b.bytes_;
  }
  const std::vector<uint8_t>& Get() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// An array descriptor around an element type.
Bytes ArrayOf(uint16_t dimensions, const Bytes& elementType) {
  Bytes b;
  // The 32-bit length counts itself and the element type, so ArrayOf(3, Code(0x0101)) is 2 + 2 + 4
  // + 2 = 10 bytes, the record size the descriptor test expects; dimension sizes and elements come
  // after it, in the data.
  b.U16(kFlexArray).U16(dimensions).U32(uint32_t(4 + elementType.Size())).Append(elementType);
  return b;
}

Bytes ClusterOf(std::initializer_list<Bytes> elements) {
  Bytes b;
  // Each element type is prefixed with a length that counts its own four bytes, so three bare
  // codes give 4 + 3 × 6 = 22 bytes.
  b.U16(kFlexCluster).U16(uint16_t(elements.size()));
  for (const Bytes& e : elements) b.U32(uint32_t(4 + e.Size())).Append(e);
  return b;
}

Bytes Code(uint16_t code) { return Bytes().U16(code); }

FlexData Assigned(const std::vector<uint8_t>& block) {
  FlexData f;
  f.Assign(block.data(), block.data() + block.size());
  return f;
}

struct LayoutCase {
  const char* name;
  std::vector<uint8_t> block;
  uint16_t typeCode;
  size_t descriptorOffset;
  size_t dataOffset;
  uint32_t dataSize;
};

TEST(FlexData, LayoutsOfEveryKind) {
  // Wide-string data: a count of 3, then each string's character count and two bytes per
  // character, so 4 + (4 + 2) + (4 + 4) + 4 = 22 bytes.
  const Bytes wide3 = Bytes().U32(3).U32(1).U16('a').U32(2).U16('b').U16('c').U32(0);
  // Offsets follow from the descriptor: a bare code puts data at 4 + 2 = 6, ArrayOf with a bare
  // element type at 4 + 10 = 14, a two-element cluster at 4 + 16 = 20. Expected sizes are even: a
  // count and three bytes make 7 yet 8 is expected, each one-byte cluster field takes two, and a
  // one-character byte string takes 6 with its count.
  const LayoutCase cases[] = {
      {"int32", Code(0x0302).U32(7).Block(), 0x0302, 4, 6, 4},
      {"void", Code(kFlexVoid).Block(), kFlexVoid, 4, 6, 0},
      {"16-byte scalar", Code(0x0500).Append(Bytes().U32(1).U32(2).U32(3).U32(4)).Block(),
       0x0500, 4, 6, 16},
      {"three bytes in one dimension",
       ArrayOf(1, Code(0x0102)).U32(3).Raw({1, 2, 3}).Block(), kFlexArray, 4, 14, 8},
      {"three wide strings", ArrayOf(1, Code(0x0A00)).Append(wide3).Block(), kFlexArray, 4, 14,
       4 + 6 + 8 + 4},
      {"byte strings at even offsets",
       ArrayOf(1, Code(0x0900)).U32(2).U32(1).Raw({'x', 0}).U32(3).Raw({'a', 'b', 'c', 0}).Block(),
       kFlexArray, 4, 14, 4 + 6 + 8},
      {"no dimensions, one element", ArrayOf(0, Code(0x0302)).U32(9).Block(), kFlexArray, 4,
       14, 4},
      {"dimensions multiplying to 0", ArrayOf(2, Code(0x0302)).U32(2).U32(0).Block(),
       kFlexArray, 4, 14, 8},
      {"cluster of two bytes", ClusterOf({Code(0x0101), Code(0x0101)}).Raw({1, 0, 2, 0}).Block(),
       kFlexCluster, 4, 20, 4},
      {"cluster of a string and an int",
       ClusterOf({Code(0x0900), Code(0x0302)}).U32(1).Raw({'z', 0}).U32(5).Block(),
       kFlexCluster, 4, 20, 6 + 4},
      {"attributes before the type",
       Bytes().U16(0x4001).U32(6).U16(0xABCD).U16(0x8002).U16(0x0302).U32(1).Block(), 0x0302,
       14, 16, 4},
      {"attributes before an element type",
       ArrayOf(1, Bytes().U16(0x8001).U16(0x0201)).U32(2).U16(1).U16(2).Block(), kFlexArray, 4,
       16, 8},
      {"nested block", Code(kFlexNestedBlock).U32(6).U16(kFlexVoid).Block(), kFlexNestedBlock,
       4, 6, 6},
      {"array of arrays",
       ArrayOf(1, ArrayOf(1, Code(0x0101))).U32(2).U32(1).Raw({7, 0}).U32(3).Raw({1, 2, 3, 0}).Block(),
       kFlexArray, 4, 22, 4 + 6 + 8},
  };
  // In "attributes before the type" the descriptor starts at 4 + 8 + 2 = 14: the 0x4001 record
  // holds its code, a length of 6 that counts itself and two bytes, and 0x8002 is a bare code.
  for (const LayoutCase& c : cases) {
    FlexData f = Assigned(c.block);
    EXPECT_EQ(f.GetTypeCode(), c.typeCode) << c.name;
    EXPECT_EQ(size_t(f.TypeDescriptor() - f.Buffer()), c.descriptorOffset) << c.name;
    EXPECT_EQ(size_t(f.Data() - f.Buffer()), c.dataOffset) << c.name;
    EXPECT_EQ(f.DataSize(), c.dataSize) << c.name;
    // This holds even for the three-byte array case, whose block is built 21 bytes long.
    EXPECT_EQ(f.GetSize() % 2, 0) << c.name;
  }
}

TEST(FlexData, OddBlocksArePaddedAndEmptyOnesChangeNothing) {
  // The string data, its count and 'q', is 5 bytes and is expected below as 6.
  std::vector<uint8_t> odd = Code(0x0900).U32(1).Raw({'q'}).Block();
  ASSERT_EQ(odd.size(), 11u);
  FlexData f = Assigned(odd);
  EXPECT_EQ(f.GetSize(), 12);
  ASSERT_EQ(f.BufferEnd() - f.Buffer(), 12);
  EXPECT_EQ(f.Buffer()[11], 0);
  EXPECT_EQ(std::memcmp(f.Buffer() + 4, odd.data() + 4, 7), 0);
  EXPECT_EQ(f.DataSize(), 6u);

  // A total size of 0 leaves f as it was, so the stored size is still 12.
  const uint8_t zero[4] = {0, 0, 0, 0};
  f.Assign(zero, zero + 4);
  EXPECT_EQ(f.GetSize(), 12);
  // A null start, by contrast, empties f, and the accessors then give a null buffer and 0.
  f.Assign(nullptr, nullptr);
  EXPECT_EQ(f.Buffer(), nullptr);
  EXPECT_EQ(f.GetSize(), 0);
  EXPECT_EQ(f.GetTypeCode(), 0);
  EXPECT_THROW(f.GetArrayElementTypeCode(), exception::InvalidArgument);
}

TEST(FlexData, ArrayElementTypes) {
  EXPECT_EQ(Assigned(ArrayOf(1, Code(0x0402)).U32(0).Block()).GetArrayElementTypeCode(),
            0x0402);
  // The 0x8000 attribute before the element type is skipped, so the element code is read past it.
  EXPECT_EQ(Assigned(ArrayOf(1, Bytes().U16(0x8000).U16(0x0300)).U32(0).Block())
                .GetArrayElementTypeCode(),
            0x0300);
  // A scalar is not an array, so asking for its element type raises InvalidArgument instead of
  // returning a code.
  EXPECT_THROW(Assigned(Code(0x0302).U32(1).Block()).GetArrayElementTypeCode(),
               exception::InvalidArgument);
}

TEST(FlexData, ShortBlocksAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // 0x80000000 and 0xFFFFFFFF are negative as the signed size GetSize returns.
  const Case cases[] = {
      {"fewer than four bytes", {8, 0, 0}},
      {"total size beyond the bytes", Bytes().U32(40).U16(0x0302).U32(0).Get()},
      {"total size below four", Bytes().U32(3).U32(0).Get()},
      {"negative total size", Bytes().U32(0x80000000u).U32(0).Get()},
      {"total size of all ones", Bytes().U32(0xFFFFFFFFu).U32(0).Get()},
  };
  for (const Case& c : cases) {
    // Requests() must stay 0 for each case, so the refusal comes before any request through the
    // counted allocator.
    testing::TaskMemFaults counter;
    FlexData f;
    EXPECT_THROW(f.Assign(c.bytes.data(), c.bytes.data() + c.bytes.size()),
                 exception::DeserializationError)
        << c.name;
    EXPECT_EQ(counter.Requests(), 0) << c.name;
  }
}

TEST(FlexData, MalformedBlocksAreSyntaxErrors) {
  // Nesting beyond the cap: arrays without dimensions, each holding the next.
  Bytes deep = Code(0x0101);
  // 65 arrays of no dimensions wrap the byte type; each has one element, so the data is that one
  // byte.
  for (int i = 0; i <= kFlexMaxNesting; ++i) deep = ArrayOf(0, deep);
  // At this depth the block is still accepted, and the data size is 2 although four bytes follow
  // the descriptor.
  EXPECT_EQ(Assigned(Bytes(deep).U32(0).Block()).DataSize(), 2u);
  // One more wrap, 66 arrays, is the depth the last case expects to be refused.
  deep = ArrayOf(0, deep);
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  };
  // Each case must raise SyntaxError; in "wide string longer than the block" twice the count, 2 ×
  // 0x80000001, is 2 in 32-bit arithmetic, yet it must still be refused.
  const Case cases[] = {
      {"no type descriptor", Bytes().Block()},
      {"attribute without a size", Bytes().U16(0x2000).U16(0x0302).U32(0).Block()},
      {"attribute length beyond the block", Bytes().U16(0x4000).U32(100).U16(0x0302).Block()},
      {"array record beyond the block", Code(kFlexArray).U16(1).U32(64).Block()},
      {"dimension sizes beyond the block", ArrayOf(3, Code(0x0302)).U32(1).Block()},
      {"elements beyond the data", ArrayOf(1, Code(0x0302)).U32(3).U32(1).U32(2).Block()},
      // 2^16 * 2^16 elements: a 32-bit product would wrap to none.
      {"element count beyond 32 bits",
       ArrayOf(2, Code(0x0101)).U32(0x10000).U32(0x10000).U32(0).Block()},
      {"string elements beyond the data", ArrayOf(1, Code(0x0900)).U32(2).U32(1).U16(0).Block()},
      {"cluster without elements", Code(kFlexCluster).U16(0).Block()},
      {"cluster element length below four",
       Code(kFlexCluster).U16(1).U32(2).U16(0x0101).U16(0).Block()},
      {"cluster element beyond the block", Code(kFlexCluster).U16(2).U32(6).U16(0x0101).Block()},
      {"cluster data beyond the block",
       ClusterOf({Code(0x0302), Code(0x0302)}).U32(1).Block()},
      {"string longer than the block", Code(0x0900).U32(1000).U32(0).Block()},
      {"wide string longer than the block", Code(0x0A00).U32(0x80000001u).Block()},
      {"nested block size below four", Code(kFlexNestedBlock).U32(2).Block()},
      {"nesting beyond the cap", deep.U32(0).Block()},
  };
  for (const Case& c : cases) {
    FlexData f;
    EXPECT_THROW(f.Assign(c.block.data(), c.block.data() + c.block.size()),
                 exception::SyntaxError)
        << c.name;
    // f was empty and stays so; the failed-assignment test covers an f that already held a block.
    EXPECT_EQ(f.Buffer(), nullptr) << c.name;
  }
}

TEST(FlexData, ZeroSizedElementsDoNotMakeTheWalkLoop) {
  // 2^32 - 1 elements of a cluster with no data: the size is known after one element.
  Bytes block = ArrayOf(1, ClusterOf({Code(0x0000), Code(0x0700)})).U32(0xFFFFFFFFu).U16(0);
  // The expected 4 is the dimension count alone, since every element has no data; the two bytes
  // after it lie outside the data.
  FlexData f = Assigned(block.Block());
  EXPECT_EQ(f.DataSize(), 4u);
}

// An array of clusters with many fields of no size and one byte: each element walks the whole
// cluster descriptor for two bytes of data.
std::vector<uint8_t> WideClusterArray(int fields, uint32_t elements) {
  // The field count includes the final byte field, hence fields + 1.
  Bytes cluster;
  cluster.U16(kFlexCluster).U16(uint16_t(fields + 1));
  // Each field record is a length of 6, counting its own four bytes, and a code whose scalar size
  // is 0.
  for (int i = 0; i < fields; ++i) cluster.U32(6).U16(0x0000);
  cluster.U32(6).U16(0x0101);
  Bytes block = ArrayOf(1, cluster).U32(elements);
  // Each element is two bytes: the one-byte field taken as two, as in the cluster layout cases.
  for (uint32_t i = 0; i < elements; ++i) block.U16(1);
  return block.Block();
}

TEST(FlexData, WalksThatRevisitLargeDescriptorsAreStopped) {
  // 100 elements of 2 bytes after the 4-byte count; 11 fields × 100 elements is a walk the parser
  // allows.
  EXPECT_EQ(Assigned(WideClusterArray(10, 100)).DataSize(), 4u + 200u);
  // 1001 fields × 2000 elements is about two million field visits, which Assign refuses with
  // SyntaxError although every record fits the block.
  std::vector<uint8_t> costly = WideClusterArray(1000, 2000);
  FlexData f;
  EXPECT_THROW(f.Assign(costly.data(), costly.data() + costly.size()), exception::SyntaxError);
}

TEST(FlexData, FailedAssignKeepsTheFormerBlockUsable) {
  FlexData f = Assigned(Code(0x0402).U32(11).U32(12).Block());
  const uint8_t* before = f.Buffer();
  std::vector<uint8_t> bad = Code(0x0900).U32(500).Block();
  // Larger than the block held, so a resize would have moved it.
  bad.resize(64);
  // Setting the first byte to 64 makes the stored size match the 64 bytes, so the short-block
  // checks pass and the error comes from the layout: a string count of 500 past the block.
  bad[0] = 64;
  EXPECT_THROW(f.Assign(bad.data(), bad.data() + bad.size()), exception::SyntaxError);
  // The same address shows the old block was not reallocated, and its data still reads 11.
  EXPECT_EQ(f.Buffer(), before);
  EXPECT_EQ(f.GetTypeCode(), 0x0402);
  EXPECT_EQ(ReadLE32Value(f.Data(), f.BufferEnd()), 11u);

  testing::TaskMemFaults faults;
  // With a memory request made to fail, Assign of a valid block raises std::bad_alloc and f keeps
  // the 8-byte scalar.
  faults.FailRequest(1);
  std::vector<uint8_t> good = Code(0x0302).U32(5).Block();
  EXPECT_THROW(f.Assign(good.data(), good.data() + good.size()), std::bad_alloc);
  EXPECT_EQ(f.GetTypeCode(), 0x0402);
}

TEST(FlexData, CopiesAreDeep) {
  auto original = std::make_unique<FlexData>(Assigned(Code(0x0302).U32(0xDEADBEEF).Block()));
  FlexData copy(*original);
  FlexData assigned;
  assigned = *original;
  EXPECT_NE(copy.Buffer(), original->Buffer());
  EXPECT_NE(assigned.Buffer(), original->Buffer());
  // Destroying the original shows that neither copy shares its buffer.
  original.reset();
  EXPECT_EQ(ReadLE32Value(copy.Data(), copy.BufferEnd()), 0xDEADBEEFu);
  EXPECT_EQ(ReadLE32Value(assigned.Data(), assigned.BufferEnd()), 0xDEADBEEFu);
  const FlexData& alias = assigned;
  // Self-assignment through a reference must keep the block intact.
  assigned = alias;
  EXPECT_EQ(assigned.GetTypeCode(), 0x0302);
  FlexData empty;
  // Assigning an empty object empties the target instead of keeping its old block.
  assigned = empty;
  EXPECT_EQ(assigned.Buffer(), nullptr);
}

TEST(FlexData, AllocateGrowsAndKeepsTheLayoutInsideTheBlock) {
  FlexData f = Assigned(Code(0x0302).U32(77).Block());
  // Growing keeps the bytes, so data stays at offset 6 with 77 in it while the total size is
  // rewritten as 4096.
  f.Allocate(4096);
  EXPECT_EQ(f.GetSize(), 4096);
  EXPECT_EQ(f.BufferEnd() - f.Buffer(), 4096);
  EXPECT_EQ(f.Data() - f.Buffer(), 6);
  EXPECT_EQ(ReadLE32Value(f.Data(), f.BufferEnd()), 77u);
  // Shrinking rewrites only the stored size; the buffer stays 4096 bytes.
  f.Allocate(16);
  EXPECT_EQ(f.GetSize(), 16);
  EXPECT_EQ(f.BufferEnd() - f.Buffer(), 4096);
  EXPECT_THROW(f.Allocate(2), exception::InvalidArgument);
}

TEST(FlexData, ParsingIsBoundedByTheBlocksOwnSize) {
  // A large buffer whose stored block is small: bytes after the block are not read.
  FlexData f = Assigned(Code(0x0900).U32(0).Block());
  f.Allocate(64);
  // The block is 10 bytes, code at 4 and string count at 6 to 10, so a stored size of 10 still
  // covers it though 64 bytes are held.
  f.Allocate(10);
  EXPECT_NO_THROW(f.ParseLayout());
  f.Allocate(8);  // the string's count now lies past the block
  EXPECT_THROW(f.ParseLayout(), exception::SyntaxError);
  EXPECT_EQ(f.DataSize(), 4u);  // unchanged by the failure
}

TEST(FlexData, BoundsChecksNeverWrap) {
  uint8_t buffer[8] = {};
  const uint8_t* end = buffer + sizeof buffer;
  struct Case {
    size_t offset;
    size_t n;
    bool fits;
  };
  // In {7, SIZE_MAX - 6} offset plus n is SIZE_MAX + 1, which wraps to 0, so a sum compared with
  // the end would look in range; both checks must still refuse it.
  const Case cases[] = {
      {0, 8, true}, {4, 4, true}, {8, 0, true}, {5, 4, false}, {8, 1, false},
      {1, SIZE_MAX, false}, {7, SIZE_MAX - 6, false},
  };
  for (const Case& c : cases) {
    if (c.fits) {
      EXPECT_NO_THROW(CheckReadBounds(c.n, buffer + c.offset, end));
      EXPECT_NO_THROW(CheckWriteBounds(buffer + c.offset, c.n, end));
    } else {
      EXPECT_THROW(CheckReadBounds(c.n, buffer + c.offset, end), exception::DeserializationError);
      EXPECT_THROW(CheckWriteBounds(buffer + c.offset, c.n, end), exception::BufferOverflow);
    }
  }
  // Each writer returns the number of bytes it wrote.
  EXPECT_EQ(WriteLE32(buffer + 4, 0x04030201u, end), 4u);
  EXPECT_EQ(WriteLE16(buffer, 0xBBAA, end), 2u);
  EXPECT_EQ(WriteLE8(buffer + 2, 0xCC, end), 1u);
  uint16_t v16 = 0;
  ReadLE16(v16, buffer, end);
  EXPECT_EQ(v16, 0xBBAA);
  uint32_t v32 = 0;
  ReadLE32(v32, buffer + 4, end);
  EXPECT_EQ(v32, 0x04030201u);
  EXPECT_EQ(buffer[2], 0xCC);
  // The little-endian readers and writers raise SyntaxError, not the Check functions' errors; here
  // 5 + 4 passes the 8-byte end.
  EXPECT_THROW(WriteLE32(buffer + 5, 0, end), exception::SyntaxError);
  EXPECT_THROW(WriteLE16(buffer + 7, 0, end), exception::SyntaxError);
  EXPECT_THROW(WriteLE8(buffer + 8, 0, end), exception::SyntaxError);
  EXPECT_THROW(ReadLE16(v16, buffer + 7, end), exception::SyntaxError);
  EXPECT_THROW(ReadLE32Value(buffer + 6, end), exception::SyntaxError);
}

TEST(FlexData, DescriptorFunctionsWithoutData) {
  struct Case {
    Bytes descriptor;
    uint32_t recordSize;
    uint32_t sizeWithoutData;
  };
  // Without data only fixed parts count: 8 for a 0x0402 scalar, the 4-byte count of a string,
  // three 4-byte dimension sizes for the array, and 2 + 8 + 4 = 14 for the cluster, whose one-byte
  // field takes two.
  const Case cases[] = {
      {Code(0x0402), 2, 8},
      {Code(0x0900), 2, 4},
      {Code(0x0A01), 2, 4},
      {Code(kFlexNestedBlock), 2, 8},
      {Code(0x0B00), 2, 0},
      {ArrayOf(3, Code(0x0101)), 10, 12},
      {ClusterOf({Code(0x0101), Code(0x0402), Code(0x0900)}), 22, 2 + 8 + 4},
  };
  for (const Case& c : cases) {
    const uint8_t* p = c.descriptor.Get().data();
    const uint8_t* end = p + c.descriptor.Size();
    EXPECT_EQ(FlexDescriptorSize(p, end), c.recordSize);
    EXPECT_EQ(FlexDescriptorDataSize(p, nullptr, end), c.sizeWithoutData);
  }
  // The high byte picks the size, 0 to 6 giving 0, 1, 2, 4, 8, 16 and 32 bytes, and the low byte
  // is ignored.
  const uint32_t scalarSizes[][2] = {{0x0000, 0}, {0x00FF, 0}, {0x0100, 1}, {0x02FF, 2},
                                     {0x0300, 4}, {0x0401, 8}, {0x0500, 16}, {0x06AB, 32}};
  for (const auto& s : scalarSizes) EXPECT_EQ(FlexScalarSize(uint16_t(s[0])), s[1]);
  // 0x8000 is a bare 2-byte record and 0x4000 carries a length of 4 that counts itself, 6 bytes in
  // all, so the skip stops at the type code 8 bytes in.
  Bytes attributes = Bytes().U16(0x8000).U16(0x4000).U32(4).U16(0x0302);
  const uint8_t* p = attributes.Get().data();
  EXPECT_EQ(SkipFlexAttributes(p, p + attributes.Size()), p + 8);
}

}  // namespace
}  // namespace kv::hbq
