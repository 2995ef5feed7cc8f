// The container format: files written byte for byte, and what opening accepts and refuses.
#include <gtest/gtest.h>

#include "diagnostics_testing.h"
#include "rsrc_testing.h"

using namespace rsrc_testing;

namespace {


// A code-resource file as the packer makes it: the library's 5 bytes and the platform name,
// both named "abc".
Bytes CodeResourceFile() {
  // Data at 32 holds two blocks, each a length word then its bytes padded to four (4 + 5 + 3 = 12,
  // then 4 + 4 = 8, 20 in all); the map at 52 is a header copy, two zero words, 0x20, the
  // type-list offset 52 and the name-list offset 120, then at 104 a type list (count minus one)
  // giving DKSB and PLAT each an entry count minus one and a list offset from 104 (28 gives 132,
  // 48 gives 152), two 20-byte entries, and the names at 172, ending at 180 = 52 + 128.
  return ByteWriter()
      .Header(3, "DKSB", "DRVK", 52, 128, 32, 20)
      .U32(5).Raw("12345").Raw(std::string(3, '\0'))
      .U32(4).Raw("i386")
      .Header(3, "DKSB", "DRVK", 52, 128, 32, 20).U32(0).U32(0).U32(0x20).U32(52).U32(120)
      .U32(1).Code("DKSB").U32(0).U32(28).Code("PLAT").U32(0).U32(48)
      .U32(0).U32(0).U32(0).U32(0).U32(0)
      .U32(0).U32(4).U32(0).U32(12).U32(0)
      .PStr("abc").PStr("abc")
      .bytes;
}

// Adds the same two resources to an empty container; closing must produce CodeResourceFile
// exactly.
TEST(RsrcFormat, NewFileIsWrittenByteForByte) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.openResult, kNoErr);
  ASSERT_EQ(f.file.RAddData("12345", 5, kDKSB, 0, P("abc").data()), kNoErr);
  ASSERT_EQ(f.file.RAddData("i386", 4, kPLAT, 0, P("abc").data()), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  EXPECT_EQ(f.io->Bytes(), CodeResourceFile());
}

TEST(RsrcFormat, AddingToAWrittenFileKeepsItsBlocksAndCompactsTheRest) {
  MemFile f(CodeResourceFile());
  ASSERT_EQ(f.openResult, kNoErr);
  // An unnamed, empty resource sorts in front of id 0 and gets name offset -1.
  ASSERT_EQ(f.file.RAddData("", 0, kDKSB, -1, P("").data()), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  // The new four-byte block goes at data offset 20 behind the old ones, so the data grows to 24
  // and the map moves to 56; its entry sits first in DKSB's list, moving PLAT's list to 68, the
  // name list to 140 and the map size to 148.
  const Bytes expected = ByteWriter()
      .Header(3, "DKSB", "DRVK", 56, 148, 32, 24)
      .U32(5).Raw("12345").Raw(std::string(3, '\0'))
      .U32(4).Raw("i386")
      .U32(0)
      .Header(3, "DKSB", "DRVK", 56, 148, 32, 24).U32(0).U32(0).U32(0x20).U32(52).U32(140)
      .U32(1).Code("DKSB").U32(1).U32(28).Code("PLAT").U32(0).U32(68)
      .U32(uint32(-1)).U32(uint32(-1)).U32(0).U32(20).U32(0)
      .U32(0).U32(0).U32(0).U32(0).U32(0)
      .U32(0).U32(4).U32(0).U32(12).U32(0)
      .PStr("abc").PStr("abc")
      .bytes;
  EXPECT_EQ(f.io->Bytes(), expected);
}

TEST(RsrcFormat, VersionTwoIsWrittenBackAsVersionThree) {
  Bytes v2 = CodeResourceFile();
  // Zeros the CR LF bytes and writes version 2 in both the header and the map's copy at 52; the
  // written file must match the version-three original, so writing restores both.
  for (size_t at : {size_t(0), size_t(52)}) {
    v2[at + 4] = v2[at + 5] = 0;
    v2[at + 7] = 2;
  }
  MemFile f(v2);
  ASSERT_EQ(f.openResult, kNoErr);
  EXPECT_EQ(f.Data(kPLAT, 0), "i386");
  ASSERT_EQ(f.file.RSetFileAttrs(0x20), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  EXPECT_EQ(f.io->Bytes(), CodeResourceFile());
}

// A container behind other bytes, found through the offset in the file's last four bytes.
Bytes Appended(uint32 offsetWord) {
  // The stub is eight bytes, so Appended(8) points exactly at the container.
  Bytes file = ByteWriter().Raw("MZ-stub-").bytes;
  const Bytes c = CodeResourceFile();
  file.insert(file.end(), c.begin(), c.end());
  // ByteWriter{file} starts from a copy of file and appends the four-byte offset as the last word.
  return ByteWriter{file}.U32(offsetWord).bytes;
}

struct OpenCase {
  const char* what;
  Bytes bytes;
  bool readOnly;
  MgErr expected;
};

TEST(RsrcFormat, OpeningChecksTheHeaderAndWhereTheSectionsLie) {
  // Patches the header and its copy alike, so the two agree and only the version and CR LF decide.
  auto withVersion = [](int16 v, bool crlf) {
    Bytes b = CodeResourceFile();
    for (size_t at : {size_t(0), size_t(52)}) {
      b[at + 4] = crlf ? 0x0D : 0;
      b[at + 5] = crlf ? 0x0A : 0;
      b[at + 6] = uint8(uint16(v) >> 8);
      b[at + 7] = uint8(v);
    }
    return b;
  };
  Bytes mapPastEnd = CodeResourceFile();
  // Map size 129 makes the map end at 52 + 129 = 181, one byte past the 180-byte file.
  PutBE32(mapPastEnd, 20, 129);
  Bytes dataPastEnd = CodeResourceFile();
  // The data section now starts at 200, past the end.
  PutBE32(dataPastEnd, 24, 200);
  const Bytes full = CodeResourceFile();
  // Twenty bytes, short of the 32-byte header.
  const Bytes shortFile(full.begin(), full.begin() + 20);
  Bytes notRsrc = CodeResourceFile();
  notRsrc[3] = 'X';
  Bytes hugeOffsets = CodeResourceFile();
  // Map offset 0xFFFFFFF0 plus the size 128 passes 2^32, so a 32-bit sum would wrap to a small
  // number.
  PutBE32(hugeOffsets, 16, 0xFFFFFFF0u);
  // Version 2 opens without CR LF while version 3 needs them; an appended container opens only
  // read-only.
  const OpenCase cases[] = {
      {"shorter than a header", shortFile, true, kEofErr},
      {"not RSRC", notRsrc, false, kNotResFileErr},
      {"version 2 without CR LF", withVersion(2, false), false, kNoErr},
      {"version 3 without CR LF", withVersion(3, false), false, kNotResFileErr},
      {"version 4", withVersion(4, true), false, kResVersionErr},
      {"version 1", withVersion(1, true), false, kNotResFileErr},
      {"negative version", withVersion(-3, true), false, kNotResFileErr},
      {"map past the end", mapPastEnd, false, kNotResFileErr},
      {"data past the end", dataPastEnd, false, kNotResFileErr},
      {"offsets that wrap", hugeOffsets, true, kNotResFileErr},
      {"empty container", EmptyContainer(), false, kNoErr},
      {"appended, read-only", Appended(8), true, kNoErr},
      {"appended, for writing", Appended(8), false, kNotResFileErr},
      {"appended offset past the end", Appended(4000), true, kEofErr},
      {"appended offset inside the stub", Appended(2), true, kNotResFileErr},
  };
  for (const OpenCase& c : cases) {
    MemFile f(c.bytes, c.readOnly);
    EXPECT_EQ(f.openResult, c.expected) << c.what;
    if (c.expected == kNoErr) {
      int32 types = -1;
      EXPECT_EQ(f.file.RCountTypes(&types), kNoErr) << c.what;
      // The empty container is exactly 32 bytes; every other accepted case carries the
      // code-resource file, whose DKSB block is "12345".
      if (c.bytes.size() > 32) EXPECT_EQ(f.Data(kDKSB, 0), "12345") << c.what;
      else EXPECT_EQ(types, 0) << c.what;
    }
  }
}

TEST(RsrcFormat, TheHeaderReaderGivesTheBaseOfAnAppendedContainer) {
  MemResIO io(Appended(8), true);
  dk::rsrc::HeaderInfo header;
  // Starts at 99 so that the check proves the reader overwrites it.
  uint64 base = 99;
  ASSERT_EQ(DKResFile::ReadRsrcHeader(&io, &header, &base), kNoErr);
  EXPECT_EQ(base, 8u);
  // Offsets come back from the start of the whole file, base included: 8 + 52 and 8 + 32.
  EXPECT_EQ(header.mapOffset, 8u + 52);
  EXPECT_EQ(header.dataOffset, 8u + 32);
  EXPECT_EQ(header.mapSize, 128u);
  CapturedDebugOutput debug;
  // A null header is refused with kArgErr and exactly one debug line naming the function.
  EXPECT_EQ(DKResFile::ReadRsrcHeader(&io, nullptr, &base), kArgErr);
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_NE(debug.lines[0].find("DKResFile::ReadRsrcHeader, Bad Argument"), std::string::npos);
}

struct DamageCase {
  const char* what;
  size_t at;
  uint32 value;
};

TEST(RsrcFormat, DamagedMapsAreRefusedBeforeAnythingIsReadOutsideThem) {
  // Offsets in the code-resource file: the map at 52, its type list at 104, reference
  // entries at 132 and 152, names at 172.
  const DamageCase cases[] = {
      {"header copy's type", 52 + 8, 0x41414141},
      {"type-list offset beyond the map", 96, 129},
      {"type-list offset inside the fixed part", 96, 40},
      {"name-list offset beyond the map", 100, 200},
      {"name list inside the reference lists", 100, 100},
      {"type count too large", 104, 0x7FFFFFFF},
      {"type count negative", 104, uint32(-5)},
      {"reference-list offset", 116, 32},
      {"reference count too large", 112, 0x10000000},
      {"reference count negative", 124, uint32(-2)},
      {"second list not behind the first", 128, 28},
      {"duplicate type", 120, 0x444B5342},  // "DKSB"
      {"name offset past the map", 136, 200},
      {"negative name offset", 156, uint32(-7)},
      {"shared name", 156, 0},
      {"name overlapping another", 156, 2},
      {"map shorter than its fixed part", 20, 40},
  };
  for (const DamageCase& c : cases) {
    Bytes b = CodeResourceFile();
    PutBE32(b, c.at, c.value);
    // The map size sits at 20 in the header and at 52 + 20 in its copy; both get 40 so the headers
    // still agree, and 40 falls short of the 52 bytes that reach the type list.
    if (c.at == 20) PutBE32(b, 52 + 20, c.value);
    MemFile f(b);
    EXPECT_EQ(f.openResult, kIoErr) << c.what;
  }
  Bytes longName = CodeResourceFile();
  // Byte 176 is the second name's length byte; 50 characters from 177 run past the map end at 180.
  longName[176] = 50;
  EXPECT_EQ(MemFile(longName).openResult, kIoErr) << "a name running past the map";
  Bytes noNameList = CodeResourceFile();
  // With name-list offset 0 the two named entries have no list for their offsets 0 and 4.
  PutBE32(noNameList, 100, 0);
  EXPECT_EQ(MemFile(noNameList).openResult, kIoErr) << "named entries without a name list";
}

TEST(RsrcFormat, ReferenceListsOutOfOrderAreSortedAndDuplicateIdsRefused) {
  // Two DKSB entries stored with ids 9 then 4.
  const auto file = [](int32 first, int32 second) {
    // Two 8-byte blocks put the map at 48; its type list at map offset 52 holds one type whose two
    // unnamed entries (name offset -1) follow at 16, and there is no name list: 32 + 20 + 16 + 40
    // = 108.
    return ByteWriter()
        .Header(3, "DKSB", "DRVK", 48, 108, 32, 16)
        .U32(1).Raw("a").Raw(std::string(3, '\0'))
        .U32(1).Raw("b").Raw(std::string(3, '\0'))
        .Header(3, "DKSB", "DRVK", 48, 108, 32, 16).U32(0).U32(0).U32(0).U32(52).U32(0)
        .U32(0).Code("DKSB").U32(1).U32(16)
        .U32(uint32(first)).U32(uint32(-1)).U32(0).U32(0).U32(0)
        .U32(uint32(second)).U32(uint32(-1)).U32(0).U32(8).U32(0)
        .bytes;
  };
  MemFile f(file(9, 4));
  ASSERT_EQ(f.openResult, kNoErr);
  Resource* r = nullptr;
  // Index 1 gives id 4 though it was stored second, and its data is still "b", so sorting keeps
  // each entry with its block.
  ASSERT_EQ(f.file.RGetInd(kDKSB, 1, &r), kNoErr);
  int32 id = 0;
  ASSERT_EQ(r->GetInfo(&id, nullptr, nullptr), kNoErr);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(f.Data(kDKSB, 4), "b");
  // Equal ids within one type are refused when opening.
  EXPECT_EQ(MemFile(file(7, 7)).openResult, kIoErr);
}

TEST(RsrcFormat, BlocksRunningPastTheDataSectionGive4) {
  Bytes b = CodeResourceFile();
  PutBE32(b, 32 + 12, 9);  // PLAT's length word claims more than the section holds
  MemFile f(b);
  // Opening still succeeds: the block is refused only when it is read.
  ASSERT_EQ(f.openResult, kNoErr);
  Resource* r = nullptr;
  EXPECT_EQ(f.file.RGet(kPLAT, 0, &r), kEofErr);
  // Block at 32 + 18 = 50: its length word would need bytes 50 to 53, past the section end at 52.
  PutBE32(b, 164, 18);  // PLAT's block offset leaves no room for the length word
  MemFile g(b);
  EXPECT_EQ(g.file.RGet(kPLAT, 0, &r), kEofErr);
  // Each patch adds to b, so g and h hold the earlier ones too; DKSB's block is untouched and
  // still reads.
  EXPECT_EQ(g.Data(kDKSB, 0), "12345");
  PutBE32(b, 52 + 28, 0xFFFFFFFF);  // the map's copy of the header claims a huge data section
  MemFile h(b);
  ASSERT_EQ(h.openResult, kNoErr);
  EXPECT_EQ(h.file.RGet(kPLAT, 0, &r), kEofErr) << "the header's own size bounds the blocks";
}

}  // namespace
