// Writing resource files: what an update moves, keeps and refuses, and what a failed one leaves.
#include <gtest/gtest.h>

#include "rsrc_testing.h"

using namespace rsrc_testing;

namespace {


// Five resources of two types, written once.
Bytes FiveResources() {
  // The same calls every time, so repeated calls return equal bytes, which several tests rely on.
  // The set includes a 5000-byte resource, an empty one, and both named and unnamed entries.
  MemFile f(EmptyContainer());
  f.file.RAddData("first", 5, kTEXT, 1, P("one").data());
  f.file.RAddData("second!", 7, kTEXT, 2, nullptr);
  f.file.RAddData("3", 1, kTEXT, 3, P("three").data());
  f.file.RAddData(std::string(5000, 'L').data(), 5000, kICON, 1, nullptr);
  f.file.RAddData("", 0, kICON, 2, P("empty").data());
  EXPECT_EQ(f.file.RCloseFile(), kNoErr);
  return f.io->Bytes();
}

uint32 DataOffsetOf(const Bytes& file, uint32 type, int32 id) {
  MemFile f(file, true);
  Resource* r = nullptr;
  f.file.RGet(type, id, &r);
  // The entry's data offset, read back through the image of a file with every block loaded.
  const uint32 mapOffset = GetBE32(file, 16);
  const uint32 typeList = mapOffset + GetBE32(file, mapOffset + 44);
  const int32 types = int32(GetBE32(file, typeList)) + 1;
  for (int32 t = 0; t < types; ++t) {
    const uint32 entry = typeList + 4 + 12 * t;
    if (std::memcmp(&file[entry], &type, 4) != 0) continue;
    for (int32 i = 0; i <= int32(GetBE32(file, entry + 4)); ++i) {
      const uint32 ref = typeList + GetBE32(file, entry + 8) + 20 * i;
      if (int32(GetBE32(file, ref)) == id) return GetBE32(file, ref + 12);
    }
  }
  // All ones when the type or id is not in the map.
  return 0xFFFFFFFF;
}

TEST(ResFileWrite, NothingChangedWritesNothing) {
  MemFile f(FiveResources());
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kICON, 1, &r), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  // A lookup alone changes nothing, so closing makes no write and the bytes equal a fresh build.
  EXPECT_EQ(f.io->WriteCalls(), 0);
  EXPECT_EQ(f.io->Bytes(), FiveResources());
}

TEST(ResFileWrite, RemovingFromTheMiddleMovesTheLaterBlocksDown) {
  const Bytes before = FiveResources();
  Contents expected;
  ASSERT_TRUE(ReadContents(before, &expected));
  MemFile f(before);
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kTEXT, 2, &r), kNoErr);
  ASSERT_EQ(f.file.RRemove(r), kNoErr);
  expected.erase({kTEXT, 2});
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  const Bytes after = f.io->Bytes();
  // The file shrinks by 12 bytes and by 20, the size of one reference entry (the stride
  // DataOffsetOf steps by).
  EXPECT_EQ(after.size(), before.size() - 12 - 20);
  Contents got;
  ASSERT_TRUE(ReadContents(after, &got));
  EXPECT_EQ(got, expected);
  // TEXT 1 comes before the removed block, so its bytes stay where they were.
  EXPECT_TRUE(std::equal(after.begin() + 32, after.begin() + 32 + 12, before.begin() + 32))
      << "the first block stays where it was";
}

TEST(ResFileWrite, AChangedResourceIsWrittenAfterTheUnchangedOnes) {
  MemFile f(FiveResources());
  // ICON 2 was added last, so its block is the last one before the edit.
  const uint32 lastBefore = DataOffsetOf(FiveResources(), kICON, 2);
  ASSERT_EQ(f.file.RReplaceData("first, and now longer", 21, kTEXT, 1), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  const Bytes after = f.io->Bytes();
  // TEXT 1's old block is dropped and the unchanged blocks move down by its 12 bytes. The changed
  // block lands after all of them.
  EXPECT_GT(DataOffsetOf(after, kTEXT, 1), lastBefore - 12);
  EXPECT_EQ(MemFile(after, true).Data(kTEXT, 1), "first, and now longer");
  EXPECT_EQ(MemFile(after, true).Data(kICON, 1), std::string(5000, 'L'));
}

TEST(ResFileWrite, ADataSectionElsewhereThanAt32IsRewrittenCorrectly) {
  // The same container with 16 bytes of padding in front of its data section.
  const Bytes plain = FiveResources();
  const uint32 mapOffset = GetBE32(plain, 16);
  // The header is kept, 16 bytes of 0xEE are inserted after it, and the rest follows. Offsets 16
  // and 24 in the header, and their copies at the moved map's offsets 16 and 24, are rewritten to
  // match.
  Bytes shifted(plain.begin(), plain.begin() + 32);
  shifted.insert(shifted.end(), 16, 0xEE);
  shifted.insert(shifted.end(), plain.begin() + 32, plain.end());
  PutBE32(shifted, 16, mapOffset + 16);
  PutBE32(shifted, 24, 48);
  PutBE32(shifted, mapOffset + 16 + 16, mapOffset + 16);
  PutBE32(shifted, mapOffset + 16 + 24, 48);
  Contents expected;
  ASSERT_TRUE(ReadContents(shifted, &expected));
  MemFile f(shifted);
  ASSERT_EQ(f.file.RAddData("new", 3, kTEXT, 9, nullptr), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  expected[{kTEXT, 9}] = {"", 0, "new"};
  Contents got;
  ASSERT_TRUE(ReadContents(f.io->Bytes(), &got));
  EXPECT_EQ(got, expected);
  // After the update the data section starts at 32 again, so the padding is gone.
  EXPECT_EQ(GetBE32(f.io->Bytes(), 24), 32u);
}

TEST(ResFileWrite, SharedOrOverlappingBlocksAreRefusedBeforeAnythingMoves) {
  const Bytes plain = FiveResources();
  const uint32 mapOffset = GetBE32(plain, 16);
  // TEXT 2 pointing at TEXT 1's block; then TEXT 1's block claiming 10 bytes, running into
  // TEXT 2's block at 12.
  for (int damage : {0, 1}) {
    Bytes damaged = plain;
    // TEXT is the first type entry, and its second reference entry (20 bytes on) belongs to TEXT
    // 2.
    const uint32 typeList = mapOffset + 52;
    const uint32 text2 = typeList + GetBE32(damaged, typeList + 4 + 8) + 20;
    if (damage == 0) PutBE32(damaged, text2 + 12, 0);
    else PutBE32(damaged, 32, 10);
    MemFile f(damaged);
    // The damaged map still opens and accepts edits. The damage must be caught by the update,
    // before any write, so the bytes are left exactly as they were.
    ASSERT_EQ(f.openResult, kNoErr);
    ASSERT_EQ(f.file.RAddData("x", 1, kTEXT, 7, nullptr), kNoErr);
    EXPECT_EQ(f.file.RUpdateFile(), kIoErr) << damage;
    EXPECT_EQ(f.io->Bytes(), damaged) << damage;
    EXPECT_EQ(f.io->WriteCalls(), 0);
  }
}

TEST(ResFileWrite, AnUpdateThatFailsPartWayLeavesAReadableFile) {
  const Bytes before = FiveResources();
  Contents old;
  ASSERT_TRUE(ReadContents(before, &old));
  // The same edits every time: one removed, one changed, one added.
  auto edit = [](DKResFile& file) {
    Resource* r = nullptr;
    ASSERT_EQ(file.RGet(kTEXT, 2, &r), kNoErr);
    ASSERT_EQ(file.RRemove(r), kNoErr);
    ASSERT_EQ(file.RReplaceData("changed", 7, kTEXT, 3), kNoErr);
    ASSERT_EQ(file.RAddData(std::string(300, 'n').data(), 300, kICON, 5, P("new").data()), kNoErr);
  };
  MemFile reference(before);
  edit(reference.file);
  ASSERT_EQ(reference.file.RCloseFile(), kNoErr);
  Contents updated;
  ASSERT_TRUE(ReadContents(reference.io->Bytes(), &updated));
  // The write count of the successful run gives the number of points at which a write can fail.
  // The ASSERT makes sure there are several.
  const int32 writes = reference.io->WriteCalls();
  ASSERT_GT(writes, 4);
  // Each pass lets okWrites writes through and fails the next one. Every failure point must leave
  // either the whole old content or the whole new content, never a mix.
  for (int32 okWrites = 0; okWrites < writes; ++okWrites) {
    MemFile f(before);
    edit(f.file);
    f.io->FailWritesAfter(okWrites);
    const MgErr failed = f.file.RUpdateFile();
    Contents now;
    ASSERT_TRUE(ReadContents(f.io->Bytes(), &now)) << "after " << okWrites << " writes";
    EXPECT_TRUE(now == old || now == updated) << "after " << okWrites << " writes";
    // The next update, with the device working again, completes the change.
    f.io->FailWritesAfter(-1);
    EXPECT_EQ(f.file.RCloseFile(), kNoErr) << okWrites << " " << failed;
    ASSERT_TRUE(ReadContents(f.io->Bytes(), &now));
    EXPECT_EQ(now, updated) << "after " << okWrites << " writes";
  }
}

TEST(ResFileWrite, MemoryImageNeedsEveryResourceLoaded) {
  const Bytes file = FiveResources();
  MemFile f(file);
  DSHandle image = nullptr;
  // The image is refused with kArgErr until every resource has been loaded.
  EXPECT_EQ(f.file.RGetMemFileHandle(&image), kArgErr);
  Contents all;
  ASSERT_TRUE(ReadContents(file, &all));
  for (const auto& [key, value] : all) {
    Resource* r = nullptr;
    ASSERT_EQ(f.file.RGet(key.first, key.second, &r), kNoErr);
  }
  ASSERT_EQ(f.file.RGetMemFileHandle(&image), kNoErr);
  Bytes bytes = HandleBytes(image);
  DSDisposeHandle(image);
  // The image holds the map attributes of the open file (0), the written file 0x20.
  const uint32 mapOffset = GetBE32(bytes, 16);
  EXPECT_EQ(GetBE32(bytes, mapOffset + 40), 0u);
  PutBE32(bytes, mapOffset + 40, 0x20);
  EXPECT_EQ(bytes, file);
}

TEST(ResFileWrite, PreAllocationAppendsZerosAndIsUndoneOnFailure) {
  const Bytes file = FiveResources();
  MemFile f(file);
  ASSERT_EQ(f.file.RPreAllocFile(20000), kNoErr);
  // 20000 zero bytes are appended after the existing file, whose bytes stay unchanged.
  EXPECT_EQ(f.io->Bytes().size(), file.size() + 20000);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), f.io->Bytes().begin()));
  f.io->FailWritesAfter(0);
  // With the first write failing the call reports kDiskFullErr. The size stays at its value from
  // before this call, and the contents still parse to the original ones.
  EXPECT_EQ(f.file.RPreAllocFile(100), kDiskFullErr);
  f.io->FailWritesAfter(-1);
  EXPECT_EQ(f.io->Bytes().size(), file.size() + 20000);
  Contents a, b;
  ASSERT_TRUE(ReadContents(f.io->Bytes(), &a));
  ASSERT_TRUE(ReadContents(file, &b));
  EXPECT_EQ(a, b);
}

}  // namespace
