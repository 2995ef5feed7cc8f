// Resource files in memory: lookups, map editing in place, and the resource objects.
#include <gtest/gtest.h>

#include "diagnostics_testing.h"
#include "rsrc_testing.h"

using namespace rsrc_testing;

namespace {


// The map as RGetMemFileHandle lays it out, to compare whole states.
Bytes Image(DKResFile& file) {
  DSHandle h = nullptr;
  EXPECT_EQ(file.RGetMemFileHandle(&h), kNoErr);
  // A failed image yields empty bytes, so comparisons still run and fail visibly instead of using
  // a null handle.
  if (!h) return {};
  Bytes b = HandleBytes(h);
  DSDisposeHandle(h);
  return b;
}

std::vector<int32> Ids(DKResFile& file, uint32 type) {
  std::vector<int32> ids;
  int32 count = 0;
  // The return value is ignored. On error count stays 0 and the list comes back empty.
  file.RCount(type, &count);
  // RGetInd indexes from 1, so the ids come out in the file's index order. Entries whose lookup or
  // GetInfo fails are skipped.
  for (int32 i = 1; i <= count; ++i) {
    Resource* r = nullptr;
    int32 id = 0;
    if (file.RGetInd(type, i, &r) == kNoErr && r->GetInfo(&id, nullptr, nullptr) == kNoErr) ids.push_back(id);
  }
  return ids;
}

TEST(ResFile, AddKeepsIdsSortedAndRefusesDuplicatesUnchanged) {
  MemFile f(EmptyContainer());
  // Id 5 is added before id 3. The expected {3, 5} shows that index order follows the ids, not the
  // order of insertion.
  ASSERT_EQ(f.file.RAddData("five", 4, kTEXT, 5, nullptr), kNoErr);
  ASSERT_EQ(f.file.RAddData("three", 5, kTEXT, 3, P("Three").data()), kNoErr);
  ASSERT_EQ(f.file.RAddData("icon", 4, kICON, -9, P("pic").data()), kNoErr);
  EXPECT_EQ(Ids(f.file, kTEXT), (std::vector<int32>{3, 5}));
  // A snapshot of the whole map, so the refused duplicate below is shown to leave every byte of it
  // unchanged.
  const Bytes before = Image(f.file);
  EXPECT_EQ(f.file.RAddData("again", 5, kTEXT, 5, nullptr), kResExistsErr);
  EXPECT_EQ(Image(f.file), before);
  EXPECT_EQ(f.Data(kTEXT, 3), "three");
  EXPECT_EQ(f.Data(kICON, -9), "icon");
  uint32 type = 0;
  // Type indexes also start at 1. TEXT was created first, so ICON is index 2, and with only two
  // types index 3 fails and resets type to 0.
  EXPECT_EQ(f.file.RGetIndType(&type, 2), kNoErr);
  EXPECT_EQ(type, kICON);
  EXPECT_EQ(f.file.RGetIndType(&type, 3), kResNotFoundErr);
  EXPECT_EQ(type, 0u);
}

TEST(ResFile, NewTypeMovesTheNameListWithIt) {
  // The name list must follow the lists that grow in front of it, or every name read
  // after a new type would come from the wrong bytes.
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("a", 1, kTEXT, 1, P("alpha").data()), kNoErr);
  ASSERT_EQ(f.file.RAddData("b", 1, kICON, 1, P("beta").data()), kNoErr);
  ASSERT_EQ(f.file.RAddData("c", 1, kSTRL, 1, P("gamma").data()), kNoErr);
  // "ALPHA" finds "alpha" and "Beta" finds "beta", so names match without regard to case. Each
  // name is found only under its own type, as the lookup below shows.
  for (auto [type, name, data] : {std::tuple{kTEXT, "ALPHA", "a"}, {kICON, "Beta", "b"}, {kSTRL, "gamma", "c"}}) {
    Resource* r = nullptr;
    ASSERT_EQ(f.file.RGetNamed(type, P(name).data(), &r), kNoErr) << name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r->DataPtr()), r->Size()), data);
  }
  Resource* r = nullptr;
  EXPECT_EQ(f.file.RGetNamed(kTEXT, P("beta").data(), &r), kResNotFoundErr);
}

TEST(ResFile, RemovingTheOnlyResourceLeavesTheEmptyMap) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("x", 1, kTEXT, 7, P("named").data()), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kTEXT, 7, &r), kNoErr);
  ASSERT_EQ(f.file.RRemove(r), kNoErr);
  // After the last removal the header is back to a map and data section at 32 with no size.
  // Closing then writes exactly the empty container.
  const dk::rsrc::HeaderInfo h = f.file.Header();
  EXPECT_EQ(h.mapOffset, 32u);
  EXPECT_EQ(h.mapSize, 0u);
  EXPECT_EQ(h.dataOffset, 32u);
  EXPECT_EQ(h.dataSize, 0u);
  int32 types = -1;
  EXPECT_EQ(f.file.RCountTypes(&types), kNoErr);
  EXPECT_EQ(types, 0);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  EXPECT_EQ(f.io->Bytes(), EmptyContainer());
}

TEST(ResFile, RemovingTheLastNamedResourceKeepsTheMapReadable) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("x", 1, kTEXT, 1, nullptr), kNoErr);
  ASSERT_EQ(f.file.RAddData("y", 1, kTEXT, 2, P("only name").data()), kNoErr);
  ASSERT_EQ(f.file.RAddData("z", 1, kICON, 3, nullptr), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kTEXT, 2, &r), kNoErr);
  ASSERT_EQ(f.file.RRemove(r), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  const Bytes written = f.io->Bytes();
  // The name-list offset went back to 0 with the map ending at the reference lists.
  const uint32 mapOffset = GetBE32(written, 16);
  EXPECT_EQ(GetBE32(written, mapOffset + 48), 0u);
  // Reopening the written bytes shows that the remaining resources are still read correctly.
  MemFile g(written);
  ASSERT_EQ(g.openResult, kNoErr);
  EXPECT_EQ(g.Data(kTEXT, 1), "x");
  EXPECT_EQ(g.Data(kICON, 3), "z");
}

TEST(ResFile, LookupsShareOneObjectAndTheCacheAnswersRepeats) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("abc", 3, kTEXT, 1, nullptr), kNoErr);
  ASSERT_EQ(f.file.RAddData("def", 3, kTEXT, 2, nullptr), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  // g reads the closed file's bytes, so its resources are loaded from the map rather than being
  // the objects f added.
  MemFile g(f.io->Bytes());
  Resource *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(g.file.RGet(kTEXT, 2, &a), kNoErr);
  ASSERT_EQ(g.file.RGet(kTEXT, 2, &b), kNoErr);
  // Repeated lookups by id, and a lookup by index (index 2 is id 2 here), return the same Resource
  // object.
  EXPECT_EQ(a, b);
  ASSERT_EQ(g.file.RGetInd(kTEXT, 2, &c), kNoErr);
  EXPECT_EQ(a, c);
  Resource* found = nullptr;
  ASSERT_EQ(g.file.RFindHandle(a->GetHandle(), &found), kNoErr);
  EXPECT_EQ(found, a);
  // A null handle is not found, and the out pointer is cleared rather than left holding the
  // previous result.
  EXPECT_EQ(g.file.RFindHandle(nullptr, &found), kResNotFoundErr);
  EXPECT_EQ(found, nullptr);
  int32 flag = 0;
  EXPECT_EQ(g.file.RExists(kTEXT, 1, &flag), kNoErr);
  EXPECT_EQ(flag, 1);
  // Id 3 does not exist, so RExists reports kResNotFoundErr.
  EXPECT_EQ(g.file.RExists(kTEXT, 3, &flag), kResNotFoundErr);
}

TEST(ResFile, ChangedResourcesCanBeNeitherReleasedNorDetached) {
  CapturedDebugOutput debug;
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("abc", 3, kTEXT, 1, nullptr), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kTEXT, 1, &r), kNoErr);
  // A resource added but not yet written counts as changed, so it can be neither released nor
  // detached until an update writes it.
  EXPECT_EQ(r->Release(), kArgErr);
  EXPECT_EQ(r->Detach(), kResNotFoundErr);
  EXPECT_EQ(f.Data(kTEXT, 1), "abc");
  ASSERT_EQ(f.file.RUpdateFile(), kNoErr);
  // Preset to 0xFF so that the check below proves GetAttrs wrote the value. After the update no
  // change bit remains.
  uint32 attributes = 0xFF;
  ASSERT_EQ(r->GetAttrs(&attributes), kNoErr);
  EXPECT_EQ(attributes, 0u);
  EXPECT_EQ(r->Release(), kNoErr);
  // Once released, the next lookup loads the data from the file again.
  EXPECT_EQ(f.Data(kTEXT, 1), "abc") << "read again from the file";
  EXPECT_EQ(debug.lines.size(), 2u);
}

TEST(ResFile, RAddRefusesAHandleThatIsAlreadyAResource) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("abc", 3, kTEXT, 1, nullptr), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(f.file.RGet(kTEXT, 1, &r), kNoErr);
  // One handle can back only one resource, in this file or any other. A null handle gets the same
  // kResExistsErr.
  EXPECT_EQ(f.file.RAdd(r->GetHandle(), kTEXT, 2, nullptr), kResExistsErr);
  MemFile other(EmptyContainer());
  EXPECT_EQ(other.file.RAdd(r->GetHandle(), kTEXT, 2, nullptr), kResExistsErr);
  EXPECT_EQ(other.file.RAdd(nullptr, kTEXT, 2, nullptr), kResExistsErr);
  int32 count = 0;
  EXPECT_EQ(f.file.RCount(kTEXT, &count), kNoErr);
  EXPECT_EQ(count, 1);
}

TEST(ResFile, ReadOnlyFilesRefuseChangesBeforeTouchingData) {
  MemFile w(EmptyContainer());
  ASSERT_EQ(w.file.RAddData("abc", 3, kTEXT, 1, nullptr), kNoErr);
  ASSERT_EQ(w.file.RCloseFile(), kNoErr);
  for (bool image : {false, true}) {
    // Each pass opens the same written bytes read-only, once with each value of MemFile's third
    // argument.
    MemFile f(w.io->Bytes(), true, image);
    ASSERT_EQ(f.openResult, kNoErr);
    // Every mutating call returns kPermErr and the data stays as written. Closing succeeds without
    // a single write to the store.
    EXPECT_EQ(f.file.RReplaceData("longer data", 11, kTEXT, 1), kPermErr);
    EXPECT_EQ(f.Data(kTEXT, 1), "abc");
    EXPECT_EQ(f.file.RAddData("x", 1, kTEXT, 2, nullptr), kPermErr);
    Resource* r = nullptr;
    ASSERT_EQ(f.file.RGet(kTEXT, 1, &r), kNoErr);
    EXPECT_EQ(r->Changed(), kPermErr);
    EXPECT_EQ(r->SetAttrs(0), kPermErr);
    EXPECT_EQ(f.file.RRemove(r), kPermErr);
    EXPECT_EQ(f.file.RSetFileAttrs(0), kPermErr);
    uint32 attributes = 0;
    EXPECT_EQ(f.file.RGetFileAttrs(&attributes), kNoErr);
    EXPECT_EQ(attributes, dk::rsrc::kMapReadOnly);
    EXPECT_EQ(f.file.RPreAllocFile(100), kPermErr);
    EXPECT_EQ(f.file.RCloseFile(), kNoErr);
    EXPECT_EQ(f.io->WriteCalls(), 0);
  }
}

TEST(ResFile, ReplacingDataMarksTheResourceChanged) {
  MemFile f(EmptyContainer());
  ASSERT_EQ(f.file.RAddData("abc", 3, kTEXT, 1, nullptr), kNoErr);
  ASSERT_EQ(f.file.RCloseFile(), kNoErr);
  // g is opened from the written bytes, so the resource starts out unchanged.
  MemFile g(f.io->Bytes());
  ASSERT_EQ(g.file.RReplaceData("a longer text", 13, kTEXT, 1), kNoErr);
  Resource* r = nullptr;
  ASSERT_EQ(g.file.RGet(kTEXT, 1, &r), kNoErr);
  // Its own bytes as the source, moved by the resize.
  ASSERT_EQ(g.file.RReplaceData(r->DataPtr() + 2, 6, kTEXT, 1), kNoErr);
  // The six bytes from offset 2 of "a longer text" are "longer".
  EXPECT_EQ(g.Data(kTEXT, 1), "longer");
  DSHandle h = NewHandleWith("from a handle");
  ASSERT_EQ(g.file.RReplaceHandle(h, kTEXT, 1), kNoErr);
  DSDisposeHandle(h);
  // Replacing an id that doesn't exist, or passing null data, returns kResExistsErr.
  EXPECT_EQ(g.file.RReplaceData("x", 1, kTEXT, 2), kResExistsErr);
  EXPECT_EQ(g.file.RReplaceData(nullptr, 1, kTEXT, 1), kResExistsErr);
  ASSERT_EQ(g.file.RCloseFile(), kNoErr);
  // A fresh file opened on the closed bytes shows that the last replacement, from the handle, was
  // written.
  EXPECT_EQ(MemFile(g.io->Bytes()).Data(kTEXT, 1), "from a handle");
}

TEST(ResFile, IndexedStringsStayInsideTheResource) {
  MemFile f(EmptyContainer());
  const Bytes good = ByteWriter().U16(2).PStr("one").PStr("two").bytes;
  // lying claims three strings but holds two. cut has a second length byte of 9 followed by only
  // two bytes.
  const Bytes lying = ByteWriter().U16(3).PStr("one").PStr("two").bytes;
  const Bytes cut = ByteWriter().U16(2).PStr("one").Raw("\x09tw").bytes;
  ASSERT_EQ(f.file.RAddData(good.data(), uint32(good.size()), kSTRL, 1, nullptr), kNoErr);
  ASSERT_EQ(f.file.RAddData(lying.data(), uint32(lying.size()), kSTRL, 2, nullptr), kNoErr);
  ASSERT_EQ(f.file.RAddData(cut.data(), uint32(cut.size()), kSTRL, 3, nullptr), kNoErr);
  // Id 4 is an empty resource and id 5 doesn't exist. Both must fail instead of reading past the
  // data.
  ASSERT_EQ(f.file.RAddData("", 0, kSTRL, 4, nullptr), kNoErr);
  struct Case {
    int32 id, index;
    MgErr expected;
    const char* text;
  } cases[] = {
      {1, 1, kNoErr, "one"}, {1, 2, kNoErr, "two"}, {1, 0, kResNotFoundErr, nullptr},
      {1, 3, kResNotFoundErr, nullptr}, {2, 3, kResNotFoundErr, nullptr}, {3, 1, kNoErr, "one"},
      {3, 2, kResNotFoundErr, nullptr}, {4, 1, kResNotFoundErr, nullptr}, {5, 1, kResNotFoundErr, nullptr},
  };
  for (const Case& c : cases) {
    // Preset to a non-null pointer, so each failing case shows that a failure writes nullptr.
    ConstPStr s = reinterpret_cast<ConstPStr>("x");
    EXPECT_EQ(f.file.RGetIndString(&s, c.id, c.index, kSTRL), c.expected) << c.id << "/" << c.index;
    if (c.text) {
      ASSERT_NE(s, nullptr);
      // s[0] is the Pascal length byte, and the characters follow it.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 1), s[0]), c.text);
    } else {
      EXPECT_EQ(s, nullptr);
    }
  }
}

TEST(ResFile, UniqueIdsSkipTakenIdsAndRespectTheLimit) {
  MemFile f(EmptyContainer());
  EXPECT_EQ(f.file.RUniqueID(kTEXT), 128);
  // The counter is shared state that ResetUniqueIDCounter sets, so each expected id depends on the
  // calls before it in this order.
  ResetUniqueIDCounter(200);
  for (int32 id : {200, 201, 203}) ASSERT_EQ(f.file.RAddData("x", 1, kTEXT, id, nullptr), kNoErr);
  EXPECT_EQ(f.file.RUniqueID(kTEXT), 202);
  EXPECT_EQ(f.file.RUniqueID(kICON), 201) << "an absent type takes the counter as it stands";
  EXPECT_EQ(f.file.RUniqueID(kTEXT), 202) << "202 was handed out but never added";
  ResetUniqueIDCounter((1 << 27) - 1);
  ASSERT_EQ(f.file.RAddData("x", 1, kTEXT, (1 << 27) - 1, nullptr), kNoErr);
  // With the counter at (1 << 27) - 1 and that id taken, the answer is 0 rather than a larger id.
  EXPECT_EQ(f.file.RUniqueID(kTEXT), 0);
  // The counter is put back to 128, the starting value seen above.
  ResetUniqueIDCounter(128);
  DKResFile closed;
  // A closed file answers with the error code through the int32 result.
  EXPECT_EQ(closed.RUniqueID(kTEXT), kNotResFileErr);
}

TEST(ResFile, ClosedFilesAndTheNullFileAnswerAsTheyShould) {
  DKResFile closed;
  NULLResFile none;
  Resource* r = nullptr;
  int32 count = 0;
  // A closed DKResFile and a NULLResFile give the same kNotResFileErr for closing, lookups,
  // counting and adding.
  for (ResFile* file : {static_cast<ResFile*>(&closed), static_cast<ResFile*>(&none)}) {
    EXPECT_EQ(file->RCloseFile(), kNotResFileErr);
    EXPECT_EQ(file->RGet(kTEXT, 1, &r), kNotResFileErr);
    EXPECT_EQ(file->RCount(kTEXT, &count), kNotResFileErr);
    EXPECT_EQ(file->RAddData("x", 1, kTEXT, 1, nullptr), kNotResFileErr);
  }
  // The two differ elsewhere: the null file reports a handle as not found and refuses
  // pre-allocation with kPermErr.
  EXPECT_EQ(none.RFindHandle(nullptr, &r), kResNotFoundErr);
  EXPECT_EQ(none.RPreAllocFile(1), kPermErr);
  // Capture begins here, so only diagnostics from the calls below are counted. Exactly one is
  // expected, from releasing the NULLResource.
  CapturedDebugOutput debug;
  EXPECT_EQ(closed.ROpen(nullptr), kArgErr);
  NULLResource nothing;
  EXPECT_EQ(nothing.Release(), kResNotFoundErr);
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_NE(debug.lines[0].find("Releasing a non-resource"), std::string::npos);
}

TEST(ResFile, DetachedHandlesOutliveTheirFile) {
  DSHandle kept = nullptr;
  {
    MemFile f(EmptyContainer());
    ASSERT_EQ(f.file.RAddData("keep me", 7, kTEXT, 1, nullptr), kNoErr);
    // The update writes the new resource, so Detach is allowed.
    ASSERT_EQ(f.file.RUpdateFile(), kNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(f.file.RGet(kTEXT, 1, &r), kNoErr);
    kept = r->GetHandle();
    ASSERT_EQ(r->Detach(), kNoErr);
    EXPECT_EQ(r->GetHandle(), nullptr);
    EXPECT_EQ(r->Detach(), kResNotFoundErr);
    // After detaching, the caller deletes the Resource object, while the handle taken before
    // Detach stays with the caller.
    delete r;
    EXPECT_EQ(f.Data(kTEXT, 1), "keep me") << "read again, into a new handle";
  }
  // The file is gone at this point, yet the detached handle still checks valid and holds its
  // bytes. The test has to dispose it.
  ASSERT_EQ(DSCheckHandle(kept), kNoErr);
  EXPECT_EQ(HandleBytes(kept), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  DSDisposeHandle(kept);
}

}  // namespace
