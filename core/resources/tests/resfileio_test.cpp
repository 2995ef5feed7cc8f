// Resource files on disk: the R* functions over paths and the file manager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../files/tests/filetestfolder.h"
#include "resources/resfileio.h"
#include "resources/resmanager.h"
#include "rsrc_testing.h"
#include "services/services.h"

using namespace rsrc_testing;

namespace {


class ResourceFiles : public testing::Test {
 protected:
  // Each test starts the manager and stops it afterwards, because refnums from ROpenFile go
  // through it.
  void SetUp() override { ASSERT_EQ(gResourceManagerService.Start(), kNoErr); }
  void TearDown() override { gResourceManagerService.Stop(); }
  FileTestFolder folder_;
};

TEST_F(ResourceFiles, ACodeResourceFileIsWrittenByteForByte) {
  OwnedPath path(folder_.Name("packed.dsb"));
  ASSERT_EQ(RCreateFile(path.get(), 0, kDRVK, kDKSB, 0), kNoErr);
  // Creating a path that exists fails with 0 as the second argument. Below, 1 succeeds and cuts
  // the file back to 32 bytes.
  EXPECT_EQ(RCreateFile(path.get(), 0, kDRVK, kDKSB, 0), kDupPathErr);
  ResRefnum refnum = 0;
  ASSERT_EQ(ROpenFile(path.get(), 0, &refnum, nullptr, nullptr), kNoErr);
  ASSERT_EQ(RAdd(NewHandleWith("12345"), refnum, kDKSB, 0, P("abc").data()), kNoErr);
  ASSERT_EQ(RAdd(NewHandleWith("i386"), refnum, kPLAT, 0, P("abc").data()), kNoErr);
  ASSERT_EQ(RCloseFile(refnum), kNoErr);

  // The same resources built in memory. The disk path must produce byte-for-byte the same file.
  MemFile expected(EmptyContainer());
  expected.file.RAddData("12345", 5, kDKSB, 0, P("abc").data());
  expected.file.RAddData("i386", 4, kPLAT, 0, P("abc").data());
  ASSERT_EQ(expected.file.RCloseFile(), kNoErr);
  const std::string written = folder_.ReadFile("packed.dsb");
  EXPECT_EQ(Bytes(written.begin(), written.end()), expected.io->Bytes());

  uint32 type = 0, creator = 0;
  ASSERT_EQ(ROpenFile(path.get(), 1, &refnum, &type, &creator), kNoErr);
  EXPECT_EQ(type, kDKSB);
  EXPECT_EQ(creator, kDRVK);
  DSHandle h = nullptr;
  // "ABC" finds the resource named "abc", so the named lookup over refnums ignores case too.
  ASSERT_EQ(RGetNamed(refnum, kPLAT, P("ABC").data(), &h), kNoErr);
  EXPECT_EQ(HandleBytes(h), Bytes({'i', '3', '8', '6'}));
  uint32 date = 0;
  int32 readOnly = -1;
  EXPECT_EQ(RefnumToResFile(refnum)->RGetModDate(&date, &readOnly), kNoErr);
  EXPECT_NE(date, 0u);
  EXPECT_EQ(RCloseFile(refnum), kNoErr);
  EXPECT_EQ(RCreateFile(path.get(), 1, kDRVK, kDKSB, 0), kNoErr);
  EXPECT_EQ(folder_.ReadFile("packed.dsb").size(), 32u);
}

TEST_F(ResourceFiles, OpeningChecksItsArguments) {
  OwnedPath missing(folder_.Name("missing.dsb"));
  ResRefnum refnum = 5;
  uint32 type = 9;
  // Mode 2 is rejected, and type is cleared even though the open fails.
  EXPECT_EQ(ROpenFile(missing.get(), 2, &refnum, &type, nullptr), kArgErr);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(ROpenFile(missing.get(), 0, nullptr, nullptr, nullptr), kArgErr);
  // A missing file returns kNotFoundErr and leaves refnum untouched.
  EXPECT_EQ(ROpenFile(missing.get(), 0, &refnum, nullptr, nullptr), kNotFoundErr);
  EXPECT_EQ(refnum, 5u);
  folder_.WriteFile("short.dsb", "RSRC\r\n");
  OwnedPath truncated(folder_.Name("short.dsb"));
  // A file far shorter than a header fails with kEofErr.
  EXPECT_EQ(ROpenFile(truncated.get(), 1, &refnum, nullptr, nullptr), kEofErr);
}

// A mapper that reads the whole file into memory.
const uint8* MapWhole(FMFile file, uint32* size) {
  int32 length = 0;
  if (FGetEOF(file, &length) || FMSeek(file, 0, kFMFromStart)) return nullptr;
  // At least one byte is allocated, so an empty file still maps to a non-null image. nullptr means
  // failure, and size is set only on success.
  auto* image = static_cast<uint8*>(std::malloc(length ? length : 1));
  int32 done = 0;
  if (FMRead(file, length, &done, image)) {
    std::free(image);
    return nullptr;
  }
  *size = uint32(length);
  return image;
}
int gUnmapped = 0;
// Counts calls, so the test can show that closing releases the image once.
void Unmap(const uint8* image) {
  ++gUnmapped;
  std::free(const_cast<uint8*>(image));
}

TEST_F(ResourceFiles, ReadOnlyFilesCanBeReadFromAMemoryImage) {
  MemFile source(EmptyContainer());
  source.file.RAddData("mapped bytes", 12, kDKSB, 3, nullptr);
  ASSERT_EQ(source.file.RCloseFile(), kNoErr);
  const Bytes& bytes = source.io->Bytes();
  folder_.WriteFile("mapped.dsb", std::string(bytes.begin(), bytes.end()));
  OwnedPath path(folder_.Name("mapped.dsb"));
  // Static, because the mapper stays registered until the previous one is restored at the end.
  static const ResFileMapper mapper{MapWhole, Unmap};
  const ResFileMapper* previous = SetResFileMapper(&mapper);
  gUnmapped = 0;
  ResRefnum refnum = 0;
  ASSERT_EQ(ROpenFile(path.get(), 1, &refnum, nullptr, nullptr), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(RefnumToResFile(refnum)->RGet(kDKSB, 3, &r), kNoErr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->DataPtr()), r->Size()), "mapped bytes");
  DSHandle h = nullptr;
  ASSERT_EQ(RGetInd(refnum, kDKSB, 1, &h), kNoErr);
  // RGetInd hands back a handle holding the 12 data bytes found at offset 36 of the file, the same
  // text DataPtr read from the image.
  EXPECT_EQ(HandleBytes(h), Bytes(bytes.begin() + 36, bytes.begin() + 48)) << "a copy made on demand";
  EXPECT_EQ(RCloseFile(refnum), kNoErr);
  EXPECT_EQ(gUnmapped, 1);
  SetResFileMapper(previous);
}

}  // namespace
