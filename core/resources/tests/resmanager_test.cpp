// The resource manager: refnums, handles and the R* functions.
#include <gtest/gtest.h>

#include "../../cookies/tests/jar_faults.h"
#include "diagnostics_testing.h"
#include "resources/resmanager.h"
#include "rsrc_testing.h"
#include "services/services.h"

using namespace rsrc_testing;

namespace {


// A store in memory that records being closed and destroyed.
class WatchedIO final : public ResIO {
 public:
  // Every call goes to the inner MemResIO, and the destructor sets *gone_, so a test can see when
  // the manager destroys the store. The bool must outlive this object.
  WatchedIO(Bytes bytes, bool readOnly, bool* gone) : inner_(std::move(bytes), readOnly), gone_(gone) {}
  ~WatchedIO() override { *gone_ = true; }
  bool HasFile() const override { return inner_.HasFile(); }
  bool ReadOnly() const override { return inner_.ReadOnly(); }
  MgErr SeekFromStart(uint64 p) override { return inner_.SeekFromStart(p); }
  MgErr SeekFromEnd(uint64 b) override { return inner_.SeekFromEnd(b); }
  MgErr Read(void* b, uint32 n) override { return inner_.Read(b, n); }
  MgErr Write(const void* b, uint32 n) override { return inner_.Write(b, n); }
  MgErr SetEOF(uint64 s) override { return inner_.SetEOF(s); }
  MgErr Flush() override { return inner_.Flush(); }
  MgErr Size(uint64* s) override { return inner_.Size(s); }
  MgErr ModDate(uint32* d, int32* r) override { return inner_.ModDate(d, r); }
  MgErr Close() override { return inner_.Close(); }

 private:
  MemResIO inner_;
  bool* gone_;
};

class ResourceManager : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gResourceManagerService.Start(), kNoErr); }
  void TearDown() override { gResourceManagerService.Stop(); }

  ResRefnum Open(const Bytes& bytes, bool readOnly = false) {
    ResRefnum refnum = 0;
    // The manager takes the store. If the open fails, refnum stays 0 and the test records a
    // failure.
    EXPECT_EQ(ROpenResIO(std::make_unique<MemResIO>(bytes, readOnly), &refnum, nullptr, nullptr), kNoErr);
    return refnum;
  }
  // A file with TEXT 1 "one" and TEXT 2 "two".
  static Bytes TwoTexts() {
    // Return values are ignored here. Tests that use the bytes will fail on their own if the build
    // went wrong.
    MemFile f(EmptyContainer());
    f.file.RAddData("one", 3, kTEXT, 1, nullptr);
    f.file.RAddData("two", 3, kTEXT, 2, nullptr);
    f.file.RCloseFile();
    return f.io->Bytes();
  }
};

TEST_F(ResourceManager, RefnumsAreCookiesAndCloseOnce) {
  uint32 type = 1, creator = 1;
  ResRefnum first = 0, second = 0;
  ASSERT_EQ(ROpenResIO(std::make_unique<MemResIO>(TwoTexts(), true), &first, &type, &creator), kNoErr);
  // The exact values pin down how refnums are formed. Once a refnum is closed it is rejected, both
  // for closing again and for counting.
  EXPECT_EQ(first, 1u << 20);
  // Type and creator come from the opened container, not from the values preset to 1.
  EXPECT_EQ(type, FourCC("DKSB"));
  EXPECT_EQ(creator, FourCC("DRVK"));
  second = Open(TwoTexts());
  EXPECT_EQ(second, (2u << 20) + 1);
  EXPECT_EQ(RCloseFile(first), kNoErr);
  EXPECT_EQ(RCloseFile(first), kNotResFileErr);
  int32 count = 0;
  EXPECT_EQ(RCount(first, kTEXT, &count), kNotResFileErr);
  EXPECT_EQ(RCount(second, kTEXT, &count), kNoErr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RCloseFile(second), kNoErr);

  ResRefnum none = 77;
  // Ten zero bytes are too short: the open fails with kEofErr, refnum is left as it was, and type
  // and creator are set to 0.
  EXPECT_EQ(ROpenResIO(std::make_unique<MemResIO>(Bytes(10, 0), true), &none, &type, &creator), kEofErr);
  EXPECT_EQ(none, 77u);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(creator, 0u);
}

TEST_F(ResourceManager, HandlesBelongToTheirFileUntilDetached) {
  const ResRefnum refnum = Open(TwoTexts());
  DSHandle one = nullptr, two = nullptr;
  ASSERT_EQ(RGetInd(refnum, kTEXT, 1, &one), kNoErr);
  ASSERT_EQ(RGetNamed(refnum, kTEXT, P("").data(), &two), kNoErr) << "unnamed matches the empty name";
  EXPECT_EQ(two, one);
  ASSERT_EQ(RGetInd(refnum, kTEXT, 2, &two), kNoErr);
  int32 id = 0;
  uint32 type = 0;
  // The name buffer starts with length 9, so reading 0 below shows that RGetInfo wrote an empty
  // name.
  uint8 name[256] = {9};
  ASSERT_EQ(RGetInfo(two, &id, &type, name), kNoErr);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(type, kTEXT);
  EXPECT_EQ(name[0], 0);
  ASSERT_EQ(RDetach(two), kNoErr);
  // After RDetach the manager no longer knows the handle, although it still holds the data.
  EXPECT_EQ(RGetInfo(two, &id, &type, name), kResNotFoundErr);
  // Preset to a non-null value, so the failing lookup is shown to set nullptr.
  DSHandle missing = reinterpret_cast<DSHandle>(&id);
  EXPECT_EQ(RGetInd(refnum, kTEXT, 3, &missing), kResNotFoundErr);
  EXPECT_EQ(missing, nullptr);
  ASSERT_EQ(RCloseFile(refnum), kNoErr);
  EXPECT_EQ(RGetInfo(one, &id, &type, name), kResNotFoundErr);
  // Handles still attached when their file closes are freed with it.
  EXPECT_NE(DSCheckHandle(one), kNoErr) << "freed with its file";
  ASSERT_EQ(DSCheckHandle(two), kNoErr) << "the detached handle is the caller's";
  EXPECT_EQ(HandleBytes(two), Bytes({'t', 'w', 'o'}));
  DSDisposeHandle(two);
}

TEST_F(ResourceManager, ChangedResourcesStayInTheirFile) {
  const ResRefnum refnum = Open(TwoTexts());
  DSHandle h = nullptr;
  ASSERT_EQ(RGetInd(refnum, kTEXT, 1, &h), kNoErr);
  // RChanged marks the resource changed, and a changed resource cannot be detached.
  ASSERT_EQ(RChanged(h), kNoErr);
  EXPECT_EQ(RDetach(h), kResNotFoundErr);
  uint32 attributes = 0;
  ASSERT_EQ(RGetAttrs(h, &attributes), kNoErr);
  EXPECT_EQ(attributes, dk::rsrc::kResChanged);
  ASSERT_EQ(RSetAttrs(h, 0x40), kNoErr);
  ASSERT_EQ(RGetAttrs(h, &attributes), kNoErr);
  // Setting attributes keeps the change bit, which RSetAttrs has just set again.
  EXPECT_EQ(attributes, 0x40u | dk::rsrc::kResChanged);
  EXPECT_EQ(RCloseFile(refnum), kNoErr);
}

TEST_F(ResourceManager, RemoveChecksTheFileAndKeepsWhatItCannotRemove) {
  const ResRefnum a = Open(TwoTexts());
  const ResRefnum b = Open(TwoTexts());
  DSHandle h = nullptr;
  ASSERT_EQ(RGetInd(a, kTEXT, 1, &h), kNoErr);
  // The handle belongs to a, so removing it through b fails and leaves both files alone.
  EXPECT_EQ(RRemove(h, b), kResNotFoundErr);
  ASSERT_EQ(RSetAttrs(h, dk::rsrc::kResProtected), kNoErr);
  // A protected resource is not removed, and its handle stays registered.
  EXPECT_EQ(RRemove(h, a), kResNotFoundErr);
  int32 id = 0;
  EXPECT_EQ(RGetInfo(h, &id, nullptr, nullptr), kNoErr) << "the protected resource keeps its handle";
  ASSERT_EQ(RSetAttrs(h, 0), kNoErr);
  ASSERT_EQ(RRemove(h, a), kNoErr);
  // After removal the handle belongs to the test, which has to dispose it. a loses one resource
  // and b keeps both.
  ASSERT_EQ(DSCheckHandle(h), kNoErr) << "a removed resource's handle is the caller's";
  DSDisposeHandle(h);
  int32 count = 0;
  EXPECT_EQ(RCount(a, kTEXT, &count), kNoErr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(RCount(b, kTEXT, &count), kNoErr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RCloseFile(a), kNoErr);
  EXPECT_EQ(RCloseFile(b), kNoErr);
}

TEST_F(ResourceManager, AddedHandlesBelongToTheFile) {
  const ResRefnum refnum = Open(EmptyContainer());
  DSHandle h = NewHandleWith("added");
  // After RAdd the file owns h, which is why the test never disposes it. A second RAdd of the same
  // handle is refused.
  ASSERT_EQ(RAdd(h, refnum, kTEXT, 5, P("Five").data()), kNoErr);
  EXPECT_EQ(RAdd(h, refnum, kTEXT, 6, nullptr), kResExistsErr) << "one handle, one resource";
  DSHandle same = nullptr;
  ASSERT_EQ(RGetNamed(refnum, kTEXT, P("five").data(), &same), kNoErr);
  EXPECT_EQ(same, h);
  uint32 type = 0;
  EXPECT_EQ(RGetIndType(refnum, &type, 1), kNoErr);
  EXPECT_EQ(type, kTEXT);
  int32 types = 0;
  EXPECT_EQ(RCountTypes(refnum, &types), kNoErr);
  EXPECT_EQ(types, 1);
  EXPECT_EQ(RCloseFile(refnum), kNoErr);
}

TEST_F(ResourceManager, TheHandleCacheNeverGivesADestroyedResource) {
  const ResRefnum refnum = Open(TwoTexts());
  DSHandle h = nullptr;
  ASSERT_EQ(RGetInd(refnum, kTEXT, 1, &h), kNoErr);
  int32 id = 0;
  // Reading the handle's info right after RGetInd counts as one cache hit.
  const ResHandleCacheStats before = ResourceHandleCacheStats();
  ASSERT_EQ(RGetInfo(h, &id, nullptr, nullptr), kNoErr);
  EXPECT_EQ(ResourceHandleCacheStats().hits, before.hits + 1);
  // Released behind the manager's back: the cached pair must go with it.
  Resource* r = nullptr;
  ASSERT_EQ(RefnumToResFile(refnum)->RGet(kTEXT, 1, &r), kNoErr);
  // Releasing through the Resource object bypasses the handle functions. The lookup that follows
  // must miss rather than hand back the destroyed resource.
  ASSERT_EQ(r->Release(), kNoErr);
  EXPECT_EQ(RGetInfo(h, &id, nullptr, nullptr), kResNotFoundErr);
  EXPECT_EQ(RCloseFile(refnum), kNoErr);
}

TEST_F(ResourceManager, AFileThatCannotBeRegisteredIsClosed) {
  // Fill the first page of the refnum jar, so that the next refnum needs memory.
  std::vector<ResRefnum> open;
  for (int i = 0; i < 1024; ++i) open.push_back(Open(EmptyContainer(), true));
  bool gone = false;
  ResRefnum refnum = 0;
  {
    JarFaults faults;
    // Every allocation of these kinds fails while faults is in scope, so registering a new refnum
    // runs out of memory.
    for (auto kind : {JarFaults::kNewHandle, JarFaults::kResizeOrNewHandle, JarFaults::kNewPtr})
      faults.FailEvery(kind);
    EXPECT_EQ(ROpenResIO(std::make_unique<WatchedIO>(EmptyContainer(), true, &gone), &refnum, nullptr, nullptr),
              kMemFullErr);
  }
  // A failed registration leaves refnum at 0 and destroys the store it was given, as gone shows.
  EXPECT_EQ(refnum, 0u);
  EXPECT_TRUE(gone);
  // The 1024 files are closed only after faults is gone, when allocations work again.
  for (ResRefnum r : open) EXPECT_EQ(RCloseFile(r), kNoErr);
}

TEST_F(ResourceManager, StoppingWithOpenFilesWarnsAndDropsTheTable) {
  const ResRefnum refnum = Open(TwoTexts());
  ResFile* file = RefnumToResFile(refnum);
  CapturedDebugOutput debug;
  gResourceManagerService.Stop();
  // Stopping with a file still open logs exactly one warning.
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_NE(debug.lines[0].find("The Resource Manager is being shut down with open files!"), std::string::npos);
  // The file object is deleted by the test itself after Stop.
  delete file;
  // With the table gone, RCloseFile ends in the terminate hook, which throws TerminateCalled here,
  // and logs a second line.
  EXPECT_THROW(RCloseFile(refnum), TerminateCalled);
  ASSERT_EQ(debug.lines.size(), 2u);
  EXPECT_NE(debug.lines[1].find("Resource File Map not initialized."), std::string::npos);
}

}  // namespace
