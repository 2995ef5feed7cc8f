// DKResFile: opening a container, lookups, and the in-place editing of its map.
#undef DK_UNIT
#define DK_UNIT "DKResFile"

#include "resources/resfile.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/debugstream.h"
#include "memory/memory.h"
#include "numeric/sortsearch.h"
#include "numeric/unaligned.h"
#include "strings/pstr.h"

using namespace dk::rsrc;
using dk::numeric::ReadAs;
using dk::numeric::WriteAs;

namespace {

// The mutex handed out by ResourceLock; it stays null until SetResourceLock is called.
ThMutex gResourceLock = nullptr;
// Shared by every file: RUniqueID hands out ids from here, and no id below 128 is handed out from
// it.
int32 gUniqueIDCounter = 128;
// Equals 134217728. RUniqueID returns 0 once a candidate would reach this.
constexpr int32 kUniqueIDLimit = 1 << 27;


// Keys and entries are compared as int32 ids read unaligned from the front of each reference
// entry. The code compares instead of subtracting, so ids of opposite sign far apart cannot
// overflow the result.
int32 CompareIdKey(const void* key, const void* entry) {
  const int32 a = ReadAs<int32>(key), b = ReadAs<int32>(entry);
  return a < b ? -1 : a > b ? 1 : 0;
}


// Reads the first valid header, retrying at the appended offset for read-only files. A header
// cut short by the end of the file, or an appended offset past it, gives 4 (end of file).
MgErr ReadHeaderBytes(ResIO* io, uint8* bytes, uint64* base) {
  *base = 0;
  MgErr err = io->SeekFromStart(0);
  if (!err) err = io->Read(bytes, kHeaderSize);
  if (err) return err;
  if (HeaderIsValid(bytes)) return kNoErr;
  // Only a read-only source is tried for an appended container; a writable one must start with a
  // valid header.
  if (!io->ReadOnly()) return kNotResFileErr;
  uint8 offset[4];
  if ((err = io->SeekFromEnd(4)) || (err = io->Read(offset, 4))) return err;
  // The big-endian word in the last 4 bytes of the file gives where the appended container's
  // header starts.
  const uint32 at = GetBE32(offset);
  // An offset past the end keeps kEofErr; any other seek failure is reported as not a resource
  // file.
  if ((err = io->SeekFromStart(at))) return err == kEofErr ? kEofErr : kNotResFileErr;
  if ((err = io->Read(bytes, kHeaderSize))) return err;
  if (!HeaderIsValid(bytes)) return kNotResFileErr;
  *base = at;
  return kNoErr;
}

}  // namespace

ThMutex ResourceLock() { return gResourceLock; }
void SetResourceLock(ThMutex lock) { gResourceLock = lock; }
void ResetUniqueIDCounter(int32 value) { gUniqueIDCounter = value; }

// Rejects a null argument before anything is read; the header and base are set only on success.
MgErr ReadRsrcHeader(ResIO* io, HeaderInfo* header, uint64* base) {
  if (!io || !header || !base) {
    DK_DEBUG(kDbgSevError) << "DKResFile::ReadRsrcHeader, Bad Argument";
    return kArgErr;
  }
  uint8 bytes[kHeaderSize];
  if (const MgErr err = ReadHeaderBytes(io, bytes, base)) return err;
  *header = DecodeHeader(bytes);
  // The offsets are stored as uint32, so a base plus offset above 32 bits is rejected. For
  // example, base 0xF0000000 with mapOffset 0x20000000 gives 0x110000000.
  if (*base + header->mapOffset > 0xFFFFFFFFu || *base + header->dataOffset > 0xFFFFFFFFu)
    return kNotResFileErr;
  header->mapOffset += uint32(*base);
  header->dataOffset += uint32(*base);
  // The header is still filled in when the version is too new, so a caller can report the version
  // it found.
  return header->version > kWrittenVersion ? kResVersionErr : kNoErr;
}

// ResCache.

void ResCache::Set(Resource* key, uint32 type, DSHandle map, uint32 entryOffset) {
  key_ = key;
  type_ = type;
  map_ = map;
  entryOffset_ = entryOffset;
}

// A null out-pointer is the only miss. The check of the entry's object slot only logs a warning
// and still reports the hit.
bool ResCache::Hit(uint32* outType, uint32* outEntry) const {
  if (!outType || !outEntry) {
    DK_DEBUG(kDbgSevError) << "ResCache::FindRL, outType or outRLEntry are NULL";
    return false;
  }
  if (map_ && ReadAs<uint32>(*map_ + entryOffset_ + kEntryObject) == 0)
    DK_DEBUG(kDbgSevWarn) << "ResCache::FindRL, Error in cache logic. Hit on stale entry.";
  *outType = type_;
  *outEntry = entryOffset_;
  return true;
}

// A null key never hits, so a cleared cache (key_ null) cannot match it.
bool ResCache::FindRL(const Resource* key, uint32* outType, uint32* outEntry) const {
  if (!key || key != key_) return false;
  return Hit(outType, outEntry);
}

// On a hit, all three outputs come from the cached entry, without scanning the map.
bool ResCache::FindByHandle(DSHandle h, Resource** outKey, uint32* outType, uint32* outEntry) const {
  if (!h || !key_ || !key_->OwnsHandle(h)) return false;
  if (!Hit(outType, outEntry)) return false;
  *outKey = key_;
  return true;
}

// Map access. Every offset is from the start of the map and was checked when the map was
// read or made by the editing below.

uint32 DKResFile::Get32(uint32 offset) const { return ReadAs<uint32>(Map() + offset); }
// No bounds check here; every caller passes an offset inside the map.
void DKResFile::Put32(uint32 offset, uint32 value) { WriteAs(value, Map() + offset); }
uint32 DKResFile::TypeList() const { return Get32(offsetof(RsrcMapHead, typeListOffset)); }
uint32 DKResFile::NameListOffset() const { return Get32(offsetof(RsrcMapHead, nameListOffset)); }

// The stored count is one less than the number of types, so a stored 2 gives 3 types and a stored
// 0xFFFFFFFF gives 0. A map too short to hold the count word has no types.
int32 DKResFile::TypeCount() const {
  const uint32 list = TypeList();
  return uint64(list) + kTypeCountSize > MapSize() ? 0 : int32(Get32(list)) + 1;
}

// TypeEntry(TypeCount()) is the end of the type entries; adding a type inserts its entry there.
uint32 DKResFile::TypeEntry(int32 index) const {
  return TypeList() + kTypeCountSize + uint32(index) * kTypeEntrySize;
}
// A list's offset is stored relative to the type list, not to the start of the map.
uint32 DKResFile::RefList(int32 t) const { return TypeList() + Get32(TypeEntry(t) + kTypeRefList); }
// Stored one less than the number of entries, like the type count.
int32 DKResFile::RefCount(int32 t) const { return int32(Get32(TypeEntry(t) + kTypeCount)) + 1; }

// Without types, the count word's end is the start, clamped to the map's size. Otherwise the start
// is the end of the type entries, and each list can only push the end further.
uint32 DKResFile::RefListsEnd() const {
  const int32 types = TypeCount();
  uint32 end = types ? TypeEntry(types) : std::min(MapSize(), TypeList() + kTypeCountSize);
  for (int32 i = 0; i < types; ++i) end = std::max(end, RefList(i) + uint32(RefCount(i)) * kRefEntrySize);
  return end;
}

// Linear scan; the first entry with a matching type wins.
int32 DKResFile::FindType(uint32 type) const {
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t)
    if (Get32(TypeEntry(t)) == type) return t;
  return -1;
}

// A file without a map counts as read-only, so editing calls refuse it.
bool DKResFile::IsReadOnly() const {
  return !map_ || (Get32(offsetof(RsrcMapHead, attributes)) & kMapReadOnly);
}

void DKResFile::MarkMapChanged() {
  const uint32 at = offsetof(RsrcMapHead, attributes);
  Put32(at, Get32(at) | kMapChanged);
}

// The handle never shrinks here. For example, a capacity of 1000 asked for 1010 tries 1500. If
// that larger request fails, the exact size is tried before kMemFullErr is returned.
MgErr DKResFile::ReserveMap(uint32 size) {
  const uint32 capacity = DSHandleByteSize(map_);
  if (size <= capacity) return kNoErr;
  const uint64 wanted = std::max<uint64>(size, uint64(capacity) + capacity / 2);
  MgErr err = DSSetHandleSize(map_, uint32(std::min<uint64>(wanted, 0xFFFFFFFFu)));
  if (err && wanted != size) err = DSSetHandleSize(map_, size);
  return err ? kMemFullErr : kNoErr;
}

// Reads the header copy at the start of the map; without a map the HeaderInfo keeps its default
// values. ROpen writes the offsets in this copy counted from the start of the file.
HeaderInfo DKResFile::Header() const {
  HeaderInfo h;
  if (!map_) return h;
  h.version = ReadAs<int16>(Map() + offsetof(RsrcHeader, version));
  h.fileType = Get32(offsetof(RsrcHeader, fileType));
  h.creator = Get32(offsetof(RsrcHeader, creator));
  h.mapOffset = Get32(offsetof(RsrcHeader, mapOffset));
  h.mapSize = Get32(offsetof(RsrcHeader, mapSize));
  h.dataOffset = Get32(offsetof(RsrcHeader, dataOffset));
  h.dataSize = Get32(offsetof(RsrcHeader, dataSize));
  return h;
}

// Resource objects and their tokens.

uint32 DKResFile::NewToken(DKResource* resource) {
  // Freed tokens are reused last in, first out. Tokens are the slot index plus one, so 0 in a map
  // slot means no object.
  if (!freeTokens_.empty()) {
    const uint32 token = freeTokens_.back();
    freeTokens_.pop_back();
    objects_[token - 1] = resource;
    return token;
  }
  objects_.push_back(resource);
  // With 3 slots in use and none free, the new object gets slot 2 and token 4.
  return uint32(objects_.size());
}

// Frees the slot for reuse but does not delete the object; zero and unknown tokens are ignored.
void DKResFile::DropToken(uint32 token) {
  if (token == 0 || token > objects_.size()) return;
  objects_[token - 1] = nullptr;
  freeTokens_.push_back(token);
}

DKResource* DKResFile::ObjectAt(uint32 entry) const {
  const uint32 token = Get32(entry + kEntryObject);
  // A token of 0, or one past the table, yields no object.
  return token && token <= objects_.size() ? objects_[token - 1] : nullptr;
}

// Map slots still holding tokens are not cleared here. ROpen zeroes them and RCloseFile disposes
// the map.
void DKResFile::DestroyObjects() {
  for (DKResource* resource : objects_) delete resource;
  objects_.clear();
  freeTokens_.clear();
}

// Lookups.

MgErr DKResFile::FindEntry(uint32 type, int32 id, uint32* entry) const {
  const int32 t = FindType(type);
  if (t < 0) return kResNotFoundErr;
  // Reference lists are kept sorted by id. A negative result means no entry, and AddLocked takes
  // its complement as the insertion point.
  const int32 index = BinSearch(Map() + RefList(t), RefCount(t), kRefEntrySize, &id, CompareIdKey);
  if (index < 0) return kResNotFoundErr;
  *entry = RefList(t) + uint32(index) * kRefEntrySize;
  return kNoErr;
}

// A resource from another file, or any resource while closed, is not found. The cache is updated
// from a const method because it only speeds up later lookups.
MgErr DKResFile::EntryOf(const DKResource* resource, uint32* type, uint32* entry) const {
  if (!open_ || resource->file_ != this) return kResNotFoundErr;
  if (cache_.FindRL(resource, type, entry)) return kNoErr;
  const uint32 token = resource->token_;
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t) {
    const uint32 list = RefList(t);
    for (int32 r = 0, n = RefCount(t); r < n; ++r) {
      const uint32 at = list + uint32(r) * kRefEntrySize;
      // Token 0 marks a slot with no object, so it never matches.
      if (token && Get32(at + kEntryObject) == token) {
        *type = Get32(TypeEntry(t));
        *entry = at;
        const_cast<ResCache&>(cache_).Set(const_cast<DKResource*>(resource), *type, map_, at);
        return kNoErr;
      }
    }
  }
  return kResNotFoundErr;
}

MgErr DKResFile::ReadBlock(uint32 dataOffset, ResourceData** out) {
  const HeaderInfo h = Header();
  // dataOffset is relative to the data section. A block is a 4-byte big-endian length followed by
  // that many bytes, all inside dataSize. With dataSize 20 and dataOffset 10, the length can be at
  // most 6.
  if (uint64(dataOffset) + 4 > h.dataSize) return kEofErr;
  const uint64 at = uint64(h.dataOffset) + dataOffset;
  uint32 imageSize = 0;
  // When the source offers an image, the resource points into it instead of getting a copy.
  if (const uint8* image = io_->Image(&imageSize)) {
    if (at + 4 > imageSize) return kEofErr;
    const uint32 length = GetBE32(image + at);
    if (uint64(dataOffset) + 4 + length > h.dataSize || at + 4 + length > imageSize) return kEofErr;
    *out = new MappedResource(image + at + 4, length);
    return kNoErr;
  }
  uint8 word[4];
  MgErr err = io_->SeekFromStart(at);
  if (!err) err = io_->Read(word, 4);
  if (err) return err;
  const uint32 length = GetBE32(word);
  // The length is checked against the data section before any handle is allocated for it. If the
  // read fails, the handle is disposed.
  if (uint64(dataOffset) + 4 + length > h.dataSize) return kEofErr;
  DSHandle data = DSNewHandle(length);
  if (!data) return kMemFullErr;
  if ((err = io_->Read(*data, length))) {
    DSDisposeHandle(data);
    return err;
  }
  *out = new DSHandleResource(data);
  return kNoErr;
}

// The first load of an entry reads its block and stores the new object's token in the map slot, so
// later lookups return the same object. Either way the cache points at this entry.
MgErr DKResFile::LoadEntry(uint32 type, uint32 entry, DKResource** out) {
  DKResource* resource = ObjectAt(entry);
  if (!resource) {
    ResourceData* data = nullptr;
    if (const MgErr err = ReadBlock(Get32(entry + kEntryData), &data)) return err;
    resource = new DKResource(this, data, 0);
    resource->token_ = NewToken(resource);
    Put32(entry + kEntryObject, resource->token_);
  }
  cache_.Set(resource, type, map_, entry);
  *out = resource;
  return kNoErr;
}

// Opening and closing.

MgErr DKResFile::ROpen(std::unique_ptr<ResIO> io) {
  if (!io) {
    DK_DEBUG(kDbgSevTrace) << "fileIO object is NULL";
    return kArgErr;
  }
  if (const MgErr err = io->SeekFromStart(0)) {
    DK_DEBUG(kDbgSevTrace) << "cannot seek to start of resource file";
    return err;
  }
  uint32 imageSize = 0;
  // A source that offers an image is accepted only when it is read-only.
  if (io->Image(&imageSize) && !io->ReadOnly()) {
    DK_DEBUG(kDbgSevTrace) << "Cannot memory map the resource file";
    return kNotSupportedErr;
  }
  // The resource lock is held for the rest of the open.
  ThMutexLock lock(ResourceLock());
  uint8 bytes[kHeaderSize];
  uint64 base = 0;
  MgErr err = ReadHeaderBytes(io.get(), bytes, &base);
  if (err) return err;
  const HeaderInfo h = DecodeHeader(bytes);
  if (h.version > kWrittenVersion) return kResVersionErr;
  // Both sections must lie inside the file before anything is allocated for them.
  uint64 fileSize = 0;
  if ((err = io->Size(&fileSize))) return err;
  const uint64 mapStart = base + h.mapOffset, dataStart = base + h.dataOffset;
  if (mapStart + h.mapSize > fileSize || dataStart + h.dataSize > fileSize ||
      mapStart > 0xFFFFFFFFu || dataStart > 0xFFFFFFFFu)
    return kNotResFileErr;

  DSHandle map = nullptr;
  uint32 used = h.mapSize;
  // An empty map is made as a zeroed head holding a header copy. Its type list offset equals the
  // map's size, so TypeCount finds no count word and reports no types.
  if (h.mapSize == 0) {
    used = kMapHeadSize;
    if (!(map = DSNewHClr(used))) return kMemFullErr;
    std::memcpy(*map, bytes, 8);
    WriteAs(h.version, *map + offsetof(RsrcHeader, version));
    WriteAs(h.fileType, *map + offsetof(RsrcHeader, fileType));
    WriteAs(h.creator, *map + offsetof(RsrcHeader, creator));
    WriteAs(h.mapOffset, *map + offsetof(RsrcHeader, mapOffset));
    WriteAs(h.dataOffset, *map + offsetof(RsrcHeader, dataOffset));
    WriteAs(h.dataSize, *map + offsetof(RsrcHeader, dataSize));
    WriteAs(kMapHeadSize, *map + offsetof(RsrcMapHead, typeListOffset));
  } else {
    // A map that runs past the file while being read or checked is reported as not a resource
    // file.
    if (!(map = DSNewHandle(h.mapSize))) return kMemFullErr;
    err = io->SeekFromStart(mapStart);
    if (!err) err = io->Read(*map, h.mapSize);
    if (!err) err = CheckAndConvertMapToNative(*map, h.mapSize, bytes);
    if (err) {
      DSDisposeHandle(map);
      return err == kEofErr ? kNotResFileErr : err;
    }
  }
  // The previous map and objects are replaced only after the new map is complete, so a failed open
  // leaves them in place.
  DestroyObjects();
  if (map_) DSDisposeHandle(map_);
  map_ = map;
  mapUsed_ = used;
  io_ = std::move(io);
  // The header copy takes the sections as the header places them, checked against the file
  // above; the copy's own offsets and sizes are not compared with the header's.
  Put32(offsetof(RsrcHeader, mapOffset), uint32(mapStart));
  Put32(offsetof(RsrcHeader, mapSize), h.mapSize);
  Put32(offsetof(RsrcHeader, dataOffset), uint32(dataStart));
  Put32(offsetof(RsrcHeader, dataSize), h.dataSize);
  // Any stored attributes are dropped; only the read-only bit, taken from the source, is set.
  Put32(offsetof(RsrcMapHead, attributes), io_->ReadOnly() ? kMapReadOnly : 0);
  // Slots can hold stale nonzero tokens from the stored map, and ObjectAt would map those to
  // objects of this session.
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t)
    for (int32 r = 0, n = RefCount(t); r < n; ++r) Put32(RefList(t) + r * kRefEntrySize + kEntryObject, 0);
  if (ReadAs<int16>(Map() + offsetof(RsrcHeader, version)) == 2) {
    Map()[4] = 0x0D;
    Map()[5] = 0x0A;
  }
  // The copy always carries kWrittenVersion from here on, whatever version was read.
  WriteAs(kWrittenVersion, Map() + offsetof(RsrcHeader, version));
  // These record where the map read in this open sits in the file.
  diskMapOffset_ = mapStart;
  diskMapSize_ = h.mapSize;
  cache_.Clear();
  open_ = true;
  return kNoErr;
}

// The map is written back first. If that fails, the file stays open with its map and objects.
MgErr DKResFile::RCloseFile() {
  if (!open_) return kNotResFileErr;
  // An open file without a map closes nothing and stays open.
  if (!map_) return kNoErr;
  if (const MgErr err = RUpdateFile()) return err;
  ThMutexLock lock(ResourceLock());
  DestroyObjects();
  DSDisposeHandle(map_);
  map_ = nullptr;
  mapUsed_ = 0;
  cache_.Clear();
  io_->Close();
  open_ = false;
  return kNoErr;
}

// A failed close is ignored; the map and objects are freed anyway.
DKResFile::~DKResFile() {
  if (open_) RCloseFile();
  DestroyObjects();
  if (map_) DSDisposeHandle(map_);
  if (io_) io_->Close();
}

// Operations on resources by type and id, name or index.

MgErr DKResFile::RGet(uint32 type, int32 id, Resource** out) {
  // *out is cleared before any check, so a caller sees null on every failure.
  if (!out) return kArgErr;
  *out = nullptr;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  uint32 entry = 0;
  if (const MgErr err = FindEntry(type, id, &entry)) return err;
  DKResource* resource = nullptr;
  const MgErr err = LoadEntry(type, entry, &resource);
  *out = resource;
  return err;
}

MgErr DKResFile::RExists(uint32 type, int32 id, int32* flag) {
  if (!flag) return kArgErr;
  *flag = 0;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  uint32 entry = 0;
  if (const MgErr err = FindEntry(type, id, &entry)) return err;
  *flag = 1;
  return kNoErr;
}

MgErr DKResFile::RGetNamed(uint32 type, ConstPStr name, Resource** out) {
  if (!out) return kArgErr;
  *out = nullptr;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  const int32 t = FindType(type);
  if (t < 0) return kResNotFoundErr;
  // An unnamed entry (offset -1) compares as the empty string, and so does a null name. A null
  // name therefore finds the first unnamed entry.
  static const uint8 kEmpty[1] = {0};
  for (int32 r = 0, n = RefCount(t); r < n; ++r) {
    const uint32 entry = RefList(t) + uint32(r) * kRefEntrySize;
    const int32 nameOffset = int32(Get32(entry + kEntryName));
    ConstPStr stored = nameOffset == -1 ? kEmpty : Map() + NameListOffset() + nameOffset;
    if (!PStrCaseEqual(stored, name ? name : kEmpty)) continue;
    DKResource* resource = nullptr;
    // A load failure ends the search as not found, even if a later entry has the same name.
    if (LoadEntry(type, entry, &resource)) return kResNotFoundErr;
    *out = resource;
    return kNoErr;
  }
  return kResNotFoundErr;
}

// The data is a big-endian 16-bit count followed by length-prefixed strings; index counts from 1.
MgErr DKResFile::RGetIndString(ConstPStr* out, int32 id, int32 index, uint32 type) {
  if (!open_) return kNotResFileErr;
  if (!out) return kArgErr;
  *out = nullptr;
  Resource* resource = nullptr;
  if (const MgErr err = RGet(type, id, &resource)) return err;
  ThMutexLock lock(ResourceLock());
  // Every string must lie inside the resource's data, whatever its count says.
  const uint8* data = resource->DataPtr();
  const uint32 size = resource->Size();
  if (!data || size < 2) return kResNotFoundErr;
  // Read as signed, so a count word of 0xFFFF is -1 and no index is in range.
  const int32 count = int16(data[0] << 8 | data[1]);
  if (index < 1 || index > count) return kResNotFoundErr;
  uint64 at = 2;
  // For data {0,2, 3,'a','b','c', 1,'x'} and index 2: at goes from 2 to 6, and 6+1+1 = 8 fits the
  // size of 8.
  for (int32 i = 1; i < index && at < size; ++i) at += 1 + uint64(data[at]);
  if (at >= size || at + 1 + data[at] > size) return kResNotFoundErr;
  *out = data + at;
  return kNoErr;
}

// Only resources with a loaded object can own a handle, so entries with empty slots are passed
// over.
MgErr DKResFile::RFindHandle(DSHandle h, Resource** out) {
  if (!out) return kArgErr;
  *out = nullptr;
  if (!h || !open_) return kResNotFoundErr;
  Resource* key = nullptr;
  uint32 type = 0, entry = 0;
  if (cache_.FindByHandle(h, &key, &type, &entry)) {
    *out = key;
    return kNoErr;
  }
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t) {
    for (int32 r = 0, n = RefCount(t); r < n; ++r) {
      const uint32 at = RefList(t) + uint32(r) * kRefEntrySize;
      DKResource* resource = ObjectAt(at);
      if (resource && resource->OwnsHandle(h)) {
        cache_.Set(resource, Get32(TypeEntry(t)), map_, at);
        *out = resource;
        return kNoErr;
      }
    }
  }
  return kResNotFoundErr;
}

MgErr DKResFile::RCount(uint32 type, int32* count) {
  if (!count) return kArgErr;
  *count = 0;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  const int32 t = FindType(type);
  // An unknown type gives a count of 0 with kNoErr.
  if (t >= 0) *count = RefCount(t);
  return kNoErr;
}

MgErr DKResFile::RCountTypes(int32* count) {
  if (!count) return kArgErr;
  *count = 0;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  *count = TypeCount();
  return kNoErr;
}

// The index counts from 1 within the type's list, which is in id order.
MgErr DKResFile::RGetInd(uint32 type, int32 index, Resource** out) {
  if (!out) return kArgErr;
  *out = nullptr;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  const int32 t = FindType(type);
  if (t < 0 || index < 1 || index > RefCount(t)) return kResNotFoundErr;
  DKResource* resource = nullptr;
  const MgErr err = LoadEntry(type, RefList(t) + uint32(index - 1) * kRefEntrySize, &resource);
  *out = resource;
  return err;
}

MgErr DKResFile::RGetIndType(uint32* type, int32 index) {
  if (!type) return kArgErr;
  *type = 0;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  if (index < 1 || index > TypeCount()) return kResNotFoundErr;
  *type = Get32(TypeEntry(index - 1));
  return kNoErr;
}

// When the file is closed, the error code is returned in place of an id.
int32 DKResFile::RUniqueID(uint32 type) {
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  // A file with no types returns 128 and leaves the shared counter alone.
  if (TypeCount() == 0) return 128;
  // A counter below 128 jumps to 128; otherwise it goes up by one.
  auto raise = [] { gUniqueIDCounter = gUniqueIDCounter < 128 ? 128 : gUniqueIDCounter + 1; };
  const int32 t = FindType(type);
  // For a type that is not in the file, the counter's value is returned as it stands. A counter of
  // 130 returns 130 and moves to 131.
  if (t < 0) {
    const int32 result = gUniqueIDCounter;
    raise();
    return result;
  }
  if (gUniqueIDCounter >= kUniqueIDLimit) return 0;
  int32 candidate = gUniqueIDCounter;
  uint32 entry = 0;
  while (candidate < kUniqueIDLimit && FindEntry(type, candidate, &entry) == kNoErr) ++candidate;
  if (candidate >= kUniqueIDLimit) return 0;
  // The counter goes up by one however far the scan went. With the counter at 128 and ids 128 and
  // 129 taken, 130 is returned and the counter becomes 129.
  raise();
  return candidate;
}

MgErr DKResFile::RGetModDate(uint32* date, int32* readOnly) {
  if (!date) {
    DK_DEBUG(kDbgSevError) << "DKResFile::RGetModDate modDate is NULL";
    return kArgErr;
  }
  *date = 0;
  // The defaults of date 0 and read-only 1 are what a caller gets when no file backs the source.
  if (readOnly) *readOnly = 1;
  if (!open_) return kNotResFileErr;
  if (!io_ || !io_->HasFile()) return kNoErr;
  return io_->ModDate(date, readOnly);
}

MgErr DKResFile::RGetFileAttrs(uint32* attributes) {
  if (!attributes) return kArgErr;
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  *attributes = Get32(offsetof(RsrcMapHead, attributes));
  return kNoErr;
}

// The whole word is replaced, including the read-only and changed bits.
MgErr DKResFile::RSetFileAttrs(uint32 attributes) {
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  if (IsReadOnly()) {
    DK_DEBUG(kDbgSevTrace) << "Tried to call RSetFileAttrs on a readonly file";
    return kPermErr;
  }
  Put32(offsetof(RsrcMapHead, attributes), attributes);
  return kNoErr;
}

// Adding.

MgErr DKResFile::RAddData(const void* bytes, uint32 size, uint32 type, int32 id, ConstPStr name) {
  if (!open_) return kNotResFileErr;
  if (!bytes) return kResExistsErr;
  if (IsReadOnly()) return kPermErr;
  DSHandle h = DSNewHandle(size);
  if (!h) return kMemFullErr;
  MoveBlock(bytes, *h, size);
  const MgErr err = RAdd(h, type, id, name);
  if (err) DSDisposeHandle(h);
  return err;
}

MgErr DKResFile::RAdd(DSHandle h, uint32 type, int32 id, ConstPStr name) {
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  if (!h) return kResExistsErr;
  if (const MgErr err = DSCheckHandle(h)) {
    DK_DEBUG(kDbgSevWarn) << "RAdd of non-DS Handle";
    return err;
  }
  if (IsReadOnly()) return kPermErr;
  // A handle that is already some resource's data would end up freed twice.
  if (IsResourceHandle(h)) return kResExistsErr;
  DSHandleResource* data = new DSHandleResource(h);
  const MgErr err = AddLocked(data, type, id, name);
  if (err) {
    // On failure the holder is told to Forget before it is deleted, and h stays with the caller.
    data->Forget();
    delete data;
  }
  return err;
}

// The map runs, in order: the header copy and map head, the type count and type entries, the
// reference lists, then the name list at the end. Adding a resource widens this in place and keeps
// each list sorted.
MgErr DKResFile::AddLocked(ResourceData* data, uint32 type, int32 id, ConstPStr name) {
  cache_.Clear();
  const uint32 nameBytes = name && name[0] ? 1u + name[0] : 0;
  const uint32 oldSize = MapSize();
  const uint32 typeList = TypeList();
  const bool hasCount = uint64(typeList) + kTypeCountSize <= oldSize;
  const int32 t = FindType(type);
  int32 index = 0;
  uint64 growth = kRefEntrySize + nameBytes;
  if (t >= 0) {
    index = BinSearch(Map() + RefList(t), RefCount(t), kRefEntrySize, &id, CompareIdKey);
    // A duplicate id leaves the map untouched.
    if (index >= 0) return kResExistsErr;
    index = ~index;
  } else {
    growth += kTypeEntrySize + (hasCount ? 0 : kTypeCountSize);
  }
  if (oldSize + growth > 0x7FFFFFFFu) return kMemFullErr;
  // All room is reserved before any byte moves, so a failure leaves the map as it was. Map() is
  // read again after this because the data may have moved.
  if (ReserveMap(uint32(oldSize + growth))) return kMemFullErr;

  uint32 used = oldSize;
  // Opens a gap of n bytes at `at`; the name-list offset moves when it lies at or after it.
  auto insert = [&](uint32 at, uint32 n) {
    std::memmove(Map() + at + n, Map() + at, used - at);
    used += n;
    mapUsed_ = used;
    const uint32 names = NameListOffset();
    if (names != 0 && names >= at) Put32(offsetof(RsrcMapHead, nameListOffset), names + n);
  };
  uint32 entry = 0;
  if (t >= 0) {
    entry = RefList(t) + uint32(index) * kRefEntrySize;
    const int32 types = TypeCount();
    insert(entry, kRefEntrySize);
    for (int32 i = 0; i < types; ++i)
      if (i != t && RefList(i) >= entry) Put32(TypeEntry(i) + kTypeRefList, RefList(i) - typeList + kRefEntrySize);
    // RefCount returns the stored count plus one, so storing it adds one entry. A stored 2 (3
    // entries) becomes 3 (4 entries).
    Put32(TypeEntry(t) + kTypeCount, uint32(RefCount(t)));
  } else {
    // A map without a count word gets one holding -1, which means zero types.
    if (!hasCount) {
      insert(typeList, kTypeCountSize);
      Put32(typeList, uint32(-1));
    }
    const int32 types = TypeCount();
    // This is taken before the type entry goes in. Every list then sits kTypeEntrySize further on,
    // and the new type's single entry goes right after them, before any names.
    const uint32 refEnd = RefListsEnd();
    const uint32 typeEntry = TypeEntry(types);
    insert(typeEntry, kTypeEntrySize);
    for (int32 i = 0; i < types; ++i) Put32(TypeEntry(i) + kTypeRefList, Get32(TypeEntry(i) + kTypeRefList) + kTypeEntrySize);
    entry = refEnd + kTypeEntrySize;
    insert(entry, kRefEntrySize);
    Put32(typeEntry, type);
    Put32(typeEntry + kTypeCount, 0);
    Put32(typeEntry + kTypeRefList, entry - typeList);
    // The old count is stored, which is the new count minus one: 2 existing types store 2 and
    // TypeCount then gives 3.
    Put32(typeList, uint32(types));
  }
  int32 nameOffset = -1;
  if (nameBytes) {
    // Names are added at the map's end, where the name list ends. A first name also starts the
    // list there.
    if (NameListOffset() == 0) Put32(offsetof(RsrcMapHead, nameListOffset), used);
    nameOffset = int32(used - NameListOffset());
    std::memcpy(Map() + used, name, nameBytes);
    used += nameBytes;
    mapUsed_ = used;
  }
  DKResource* resource = new DKResource(this, data, 0);
  resource->token_ = NewToken(resource);
  Put32(entry, uint32(id));
  Put32(entry + kEntryName, uint32(nameOffset));
  Put32(entry + kEntryAttrs, kResChanged);
  // A new entry has no block yet; only its changed flag and object token mark it.
  Put32(entry + kEntryData, 0);
  Put32(entry + kEntryObject, resource->token_);
  cache_.Set(resource, type, map_, entry);
  // The header copy's map size follows the bytes in use, not the handle's capacity.
  Put32(offsetof(RsrcHeader, mapSize), used);
  MarkMapChanged();
  return kNoErr;
}

// Replacing.

MgErr DKResFile::RReplaceData(const void* bytes, uint32 size, uint32 type, int32 id) {
  if (!bytes) return kResExistsErr;
  if (!open_) return kNotResFileErr;
  Resource* resource = nullptr;
  // RGet loads the resource, reading its block if needed. A lookup failure is reported as
  // kResExistsErr.
  if (RGet(type, id, &resource)) return kResExistsErr;
  ThMutexLock lock(ResourceLock());
  return ReplaceLocked(static_cast<DKResource*>(resource), bytes, size);
}

MgErr DKResFile::RReplaceHandle(DSHandle h, uint32 type, int32 id) {
  if (!h || DSCheckHandle(h)) return kResExistsErr;
  if (!open_) return kNotResFileErr;
  Resource* resource = nullptr;
  if (RGet(type, id, &resource)) return kResExistsErr;
  ThMutexLock lock(ResourceLock());
  return ReplaceLocked(static_cast<DKResource*>(resource), *h, DSHandleByteSize(h));
}

MgErr DKResFile::ReplaceLocked(DKResource* resource, const void* bytes, uint32 size) {
  // A read-only file keeps its data untouched.
  if (IsReadOnly()) return kPermErr;
  uint32 type = 0, entry = 0;
  if (const MgErr err = EntryOf(resource, &type, &entry)) return err;
  auto* holder = dynamic_cast<DSHandleResource*>(resource->data_);
  DSHandle own = holder ? holder->Handle() : nullptr;
  // The bytes may come from the resource's own data, which the resize moves.
  const uint8* source = static_cast<const uint8*>(bytes);
  // A source inside the resource's own handle could move when that handle is resized, so it is
  // copied out first.
  const bool inside = own && source >= *own && source < *own + DSHandleByteSize(own);
  DSHandle copy = nullptr;
  if (inside) {
    if (!(copy = DSNewHandle(size))) return kResExistsErr;
    MoveBlock(source, *copy, size);
    source = *copy;
  }
  MgErr err = kNoErr;
  // A handle already held is resized in place. Otherwise a new handle is made: it goes into a
  // holder that has none, or it replaces the data of any other kind.
  if (own) {
    err = DSSetHandleSize(own, size);
  } else {
    DSHandle fresh = DSNewHandle(size);
    if (!fresh) {
      err = kMemFullErr;
    } else if (holder) {
      holder->Replace(fresh);
      own = fresh;
    } else {
      delete resource->data_;
      resource->data_ = new DSHandleResource(fresh);
      own = fresh;
    }
  }
  if (!err) MoveBlock(source, *own, size);
  DSDisposeHandle(copy);
  // Every failure here is reported as kResExistsErr.
  if (err) return kResExistsErr;
  Put32(entry + kEntryAttrs, Get32(entry + kEntryAttrs) | kResChanged);
  MarkMapChanged();
  return kNoErr;
}

// Removing.

MgErr DKResFile::RRemove(Resource* resource) {
  if (!open_) return kNotResFileErr;
  if (!resource) return kArgErr;
  ThMutexLock lock(ResourceLock());
  // Only DKResource objects have map entries; any other Resource is not found.
  auto* own = dynamic_cast<DKResource*>(resource);
  if (!own) return kResNotFoundErr;
  return RemoveLocked(own);
}

MgErr DKResFile::RemoveLocked(DKResource* resource) {
  uint32 type = 0, entry = 0;
  if (const MgErr err = EntryOf(resource, &type, &entry)) return err;
  if (IsReadOnly()) return kPermErr;
  // A protected entry is refused as not found, and nothing changes.
  if (Get32(entry + kEntryAttrs) & kResProtected) return kResNotFoundErr;
  // From here on the resource pointer is deleted, and the edits below use only the type and entry
  // offset.
  cache_.Clear();
  Put32(entry + kEntryObject, 0);
  DropToken(resource->token_);
  delete resource;

  const int32 t = FindType(type);
  const uint32 typeList = TypeList();
  uint32 used = MapSize();
  // Removing the only entry of the only type truncates the map at the type list, dropping even the
  // count word, and sets the header copy to empty sections.
  if (TypeCount() == 1 && RefCount(t) == 1) {
    mapUsed_ = typeList;
    Put32(offsetof(RsrcMapHead, nameListOffset), 0);
    Put32(offsetof(RsrcHeader, mapOffset), kHeaderSize);
    Put32(offsetof(RsrcHeader, mapSize), 0);
    Put32(offsetof(RsrcHeader, dataOffset), kHeaderSize);
    Put32(offsetof(RsrcHeader, dataSize), 0);
    MarkMapChanged();
    return kNoErr;
  }
  auto cut = [&](uint32 at, uint32 n) {
    std::memmove(Map() + at, Map() + at + n, used - at - n);
    used -= n;
    mapUsed_ = used;
  };
  uint32 names = NameListOffset();
  const int32 nameOffset = int32(Get32(entry + kEntryName));
  if (nameOffset != -1) {
    // The first byte of a stored name is its length. Names after it move back, so their offsets
    // drop by that many bytes; with names "ab" at 0 and "c" at 3, removing "ab" moves "c" to 0.
    const uint32 nameBytes = 1u + Map()[names + nameOffset];
    cut(names + nameOffset, nameBytes);
    const int32 types = TypeCount();
    for (int32 i = 0; i < types; ++i)
      for (int32 r = 0, n = RefCount(i); r < n; ++r) {
        const uint32 at = RefList(i) + uint32(r) * kRefEntrySize + kEntryName;
        const int32 other = int32(Get32(at));
        if (other != -1 && other > nameOffset) Put32(at, uint32(other - int32(nameBytes)));
      }
  }
  const int32 types = TypeCount();
  const uint32 list = RefList(t);
  for (int32 i = 0; i < types; ++i)
    if (i != t && RefList(i) > list) Put32(TypeEntry(i) + kTypeRefList, RefList(i) - typeList - kRefEntrySize);
  cut(entry, kRefEntrySize);
  uint32 shift = kRefEntrySize;
  // A type losing its last entry loses its type entry too. Every list sits after the type entries,
  // so each stored offset drops by kTypeEntrySize. The count drops by one, stored as types minus
  // 2.
  if (RefCount(t) == 1) {
    cut(TypeEntry(t), kTypeEntrySize);
    Put32(typeList, uint32(types - 2));
    for (int32 i = 0; i < types - 1; ++i)
      Put32(TypeEntry(i) + kTypeRefList, Get32(TypeEntry(i) + kTypeRefList) - kTypeEntrySize);
    shift += kTypeEntrySize;
  } else {
    Put32(TypeEntry(t) + kTypeCount, uint32(RefCount(t) - 2));
  }
  if (names != 0) {
    // The name list starts shift bytes earlier.
    names -= shift;
    // With its last name gone the map has no name list; the offset returns to 0 and the
    // map ends with the reference lists, as in a map that never had a name.
    if (names >= used) {
      used = RefListsEnd();
      names = 0;
    }
    Put32(offsetof(RsrcMapHead, nameListOffset), names);
  }
  mapUsed_ = used;
  Put32(offsetof(RsrcHeader, mapSize), used);
  MarkMapChanged();
  return kNoErr;
}
