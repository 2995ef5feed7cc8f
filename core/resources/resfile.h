// Resource files in memory: ResChain, ResFile, DKResFile, NULLResFile and the ResCache.
#pragma once

#include <memory>
#include <vector>

#include "base/dktypes.h"
#include "resources/resio.h"
#include "resources/resource.h"
#include "resources/rsrcformat.h"
#include "threads/thmutex.h"

// The last reference entry found in one file. The entry is kept as an offset inside the map,
// so that it survives a move of the map's data.
class ResCache {
 public:
  void Set(Resource* key, uint32 type, DSHandle map, uint32 entryOffset);
  void Clear() { Set(nullptr, 0, nullptr, 0); }
  // A hit when `key` is the cached resource.
  bool FindRL(const Resource* key, uint32* outType, uint32* outEntry) const;
  // A hit when the cached resource owns `h`.
  bool FindByHandle(DSHandle h, Resource** outKey, uint32* outType, uint32* outEntry) const;

 private:
  bool Hit(uint32* outType, uint32* outEntry) const;
  Resource* key_ = nullptr;
  uint32 type_ = 0;
  DSHandle map_ = nullptr;
  uint32 entryOffset_ = 0;
};

class ResChain {
 public:
  virtual ~ResChain() = default;
  virtual MgErr RCloseFile() = 0;
  virtual MgErr RGet(uint32 type, int32 id, Resource** out) = 0;
  virtual MgErr RExists(uint32 type, int32 id, int32* flag) = 0;
  virtual MgErr RGetNamed(uint32 type, ConstPStr name, Resource** out) = 0;
  virtual MgErr RGetIndString(ConstPStr* out, int32 id, int32 index, uint32 type) = 0;
  virtual MgErr RFindHandle(DSHandle h, Resource** out) = 0;
};

class ResFile : public ResChain {
 public:
  virtual MgErr RUpdateFile() = 0;
  virtual MgErr RAddData(const void* bytes, uint32 size, uint32 type, int32 id, ConstPStr name) = 0;
  virtual MgErr RAdd(DSHandle h, uint32 type, int32 id, ConstPStr name) = 0;
  virtual MgErr RReplaceData(const void* bytes, uint32 size, uint32 type, int32 id) = 0;
  virtual MgErr RReplaceHandle(DSHandle h, uint32 type, int32 id) = 0;
  virtual MgErr RRemove(Resource* resource) = 0;
  virtual MgErr RCount(uint32 type, int32* count) = 0;
  virtual MgErr RCountTypes(int32* count) = 0;
  virtual MgErr RGetInd(uint32 type, int32 index, Resource** out) = 0;
  virtual MgErr RGetIndType(uint32* type, int32 index) = 0;
  virtual int32 RUniqueID(uint32 type) = 0;
  virtual MgErr RGetModDate(uint32* date, int32* readOnly) = 0;
  virtual MgErr RGetFileAttrs(uint32* attributes) = 0;
  virtual MgErr RSetFileAttrs(uint32 attributes) = 0;
  virtual MgErr RPreAllocFile(uint32 size) = 0;
  virtual MgErr RGetMemFileHandle(DSHandle* out) = 0;
};

// Reads and checks the header through `io`: 0 with the header (map and data offsets counted
// from the start of the file) and the base of an appended container; 1 for a missing
// argument, 13 when no complete valid header is found, 122 for a version above 3.
MgErr ReadRsrcHeader(ResIO* io, dk::rsrc::HeaderInfo* header, uint64* base);

class DKResFile final : public ResFile {
 public:
  DKResFile() = default;
  ~DKResFile() override;
  DKResFile(const DKResFile&) = delete;
  DKResFile& operator=(const DKResFile&) = delete;

  // Opens the container in `io`, taking ownership of it whatever the result.
  MgErr ROpen(std::unique_ptr<ResIO> io);
  static MgErr ReadRsrcHeader(ResIO* io, dk::rsrc::HeaderInfo* header, uint64* base) {
    return ::ReadRsrcHeader(io, header, base);
  }

  MgErr RCloseFile() override;
  MgErr RGet(uint32 type, int32 id, Resource** out) override;
  MgErr RExists(uint32 type, int32 id, int32* flag) override;
  MgErr RGetNamed(uint32 type, ConstPStr name, Resource** out) override;
  MgErr RGetIndString(ConstPStr* out, int32 id, int32 index, uint32 type) override;
  MgErr RFindHandle(DSHandle h, Resource** out) override;

  MgErr RUpdateFile() override;
  MgErr RAddData(const void* bytes, uint32 size, uint32 type, int32 id, ConstPStr name) override;
  MgErr RAdd(DSHandle h, uint32 type, int32 id, ConstPStr name) override;
  MgErr RReplaceData(const void* bytes, uint32 size, uint32 type, int32 id) override;
  MgErr RReplaceHandle(DSHandle h, uint32 type, int32 id) override;
  MgErr RRemove(Resource* resource) override;
  MgErr RCount(uint32 type, int32* count) override;
  MgErr RCountTypes(int32* count) override;
  MgErr RGetInd(uint32 type, int32 index, Resource** out) override;
  MgErr RGetIndType(uint32* type, int32 index) override;
  int32 RUniqueID(uint32 type) override;
  MgErr RGetModDate(uint32* date, int32* readOnly) override;
  MgErr RGetFileAttrs(uint32* attributes) override;
  MgErr RSetFileAttrs(uint32 attributes) override;
  MgErr RPreAllocFile(uint32 size) override;
  MgErr RGetMemFileHandle(DSHandle* out) override;

  bool IsOpen() const { return open_; }
  dk::rsrc::HeaderInfo Header() const;

 private:
  friend class DKResource;
  struct Layout;

  // The map, native order. Offsets are from the start of the map.
  uint8* Map() const { return *map_; }
  uint32 MapSize() const { return mapUsed_; }
  // Makes room for `size` bytes of map; the handle grows ahead of need so that a run of
  // additions does not copy the map each time.
  MgErr ReserveMap(uint32 size);
  uint32 Get32(uint32 offset) const;
  void Put32(uint32 offset, uint32 value);
  uint32 TypeList() const;
  int32 TypeCount() const;
  uint32 TypeEntry(int32 index) const;
  uint32 RefList(int32 typeIndex) const;
  int32 RefCount(int32 typeIndex) const;
  int32 FindType(uint32 type) const;
  // Where the last reference list ends.
  uint32 RefListsEnd() const;
  bool IsReadOnly() const;
  void MarkMapChanged();
  uint32 NameListOffset() const;

  MgErr FindEntry(uint32 type, int32 id, uint32* entry) const;
  // The entry of one of this file's resources, through the cache or a scan.
  MgErr EntryOf(const DKResource* resource, uint32* type, uint32* entry) const;
  // The entry's resource object, its block read first when the slot is empty.
  MgErr LoadEntry(uint32 type, uint32 entry, DKResource** out);
  MgErr ReadBlock(uint32 dataOffset, ResourceData** out);
  DKResource* ObjectAt(uint32 entry) const;
  uint32 NewToken(DKResource* resource);
  void DropToken(uint32 token);
  void DestroyObjects();

  MgErr AddLocked(ResourceData* data, uint32 type, int32 id, ConstPStr name);
  MgErr RemoveLocked(DKResource* resource);
  MgErr ReplaceLocked(DKResource* resource, const void* bytes, uint32 size);
  MgErr UpdateLocked();
  MgErr WriteLayout(const Layout& layout, uint64 tailStart);
  MgErr PlanLayout(Layout* layout);
  MgErr BuildImage(DSHandle* out);

  std::unique_ptr<ResIO> io_;
  DSHandle map_ = nullptr;
  uint32 mapUsed_ = 0;
  ResCache cache_;
  bool open_ = false;
  // Where the file's current header places its map: what an update must not overwrite
  // before the new map is complete.
  uint64 diskMapOffset_ = 0;
  uint64 diskMapSize_ = 0;
  // Resource objects by token - 1; the object slots of the map hold the tokens.
  std::vector<DKResource*> objects_;
  std::vector<uint32> freeTokens_;
};

// Answers for a refnum that names no open file.
class NULLResFile final : public ResFile {
 public:
  MgErr RCloseFile() override { return kNotResFileErr; }
  MgErr RGet(uint32, int32, Resource**) override { return kNotResFileErr; }
  MgErr RExists(uint32, int32, int32*) override { return kNotResFileErr; }
  MgErr RGetNamed(uint32, ConstPStr, Resource**) override { return kNotResFileErr; }
  MgErr RGetIndString(ConstPStr*, int32, int32, uint32) override { return kNotResFileErr; }
  MgErr RFindHandle(DSHandle, Resource**) override { return kResNotFoundErr; }
  MgErr RUpdateFile() override { return kNotResFileErr; }
  MgErr RAddData(const void*, uint32, uint32, int32, ConstPStr) override { return kNotResFileErr; }
  MgErr RAdd(DSHandle, uint32, int32, ConstPStr) override { return kNotResFileErr; }
  MgErr RReplaceData(const void*, uint32, uint32, int32) override { return kNotResFileErr; }
  MgErr RReplaceHandle(DSHandle, uint32, int32) override { return kNotResFileErr; }
  MgErr RRemove(Resource*) override { return kNotResFileErr; }
  MgErr RCount(uint32, int32*) override { return kNotResFileErr; }
  MgErr RCountTypes(int32*) override { return kNotResFileErr; }
  MgErr RGetInd(uint32, int32, Resource**) override { return kNotResFileErr; }
  MgErr RGetIndType(uint32*, int32) override { return kNotResFileErr; }
  int32 RUniqueID(uint32) override { return kNotResFileErr; }
  MgErr RGetModDate(uint32*, int32*) override { return kNotResFileErr; }
  MgErr RGetFileAttrs(uint32*) override { return kNotResFileErr; }
  MgErr RSetFileAttrs(uint32) override { return kNotResFileErr; }
  MgErr RPreAllocFile(uint32) override { return kPermErr; }
  MgErr RGetMemFileHandle(DSHandle*) override { return kPermErr; }
};

// The global resource lock (none while the resource manager is stopped).
ThMutex ResourceLock();
// Sets it; the resource manager's Start and Stop.
void SetResourceLock(ThMutex lock);

// The counter behind RUniqueID, shared by all files; for tests.
void ResetUniqueIDCounter(int32 value);
