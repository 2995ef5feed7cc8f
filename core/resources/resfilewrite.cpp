// Writing a DKResFile: updating the file, reserving room at its end, and the memory image.
#undef DK_UNIT
#define DK_UNIT "DKResFile"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diagnostics/debugstream.h"
#include "memory/memory.h"
#include "numeric/unaligned.h"
#include "resources/resfile.h"

using namespace dk::rsrc;
using dk::numeric::ReadAs;
using dk::numeric::WriteAs;

namespace {

constexpr uint32 kSingleWriteLimit = 4096;
constexpr uint32 kCopyChunk = 65536;
constexpr uint32 kPreAllocMinimum = 10240;


bool Overlap(uint64 a, uint64 aEnd, uint64 b, uint64 bEnd) { return a < bEnd && b < aEnd; }

}  // namespace

// Which blocks stay where they are and which are written behind them, in order.
struct DKResFile::Layout {
  struct Block {
    uint32 entry;      // offset of the reference entry in the map
    uint32 oldOffset;  // data offset in the file, for blocks that are there
    uint32 length;
    bool inFile;
  };
  std::vector<Block> moved;
  uint64 keptEnd = 0;     // the data section's first byte that is not kept
  uint64 movedSize = 0;   // bytes of the moved blocks
};

MgErr DKResFile::PlanLayout(Layout* layout) {
  const HeaderInfo h = Header();
  std::vector<uint32> entries;
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t)
    for (int32 r = 0, n = RefCount(t); r < n; ++r) entries.push_back(RefList(t) + uint32(r) * kRefEntrySize);
  auto changed = [&](uint32 entry) { return (Get32(entry + kEntryAttrs) & kResChanged) != 0; };

  // Entries in the file first, then those to be written.
  const size_t n = entries.size();
  size_t i = 0, j = n ? n - 1 : 0;
  while (i < j) {
    while (i < j && !changed(entries[i])) ++i;
    while (j > i && changed(entries[j])) --j;
    if (i < j) std::swap(entries[i++], entries[j--]);
  }
  const size_t k = n == 0 ? 0 : i + (i < n && !changed(entries[i]) ? 1 : 0);
  std::sort(entries.begin(), entries.begin() + k,
            [&](uint32 a, uint32 b) { return Get32(a + kEntryData) < Get32(b + kEntryData); });

  // Every block in the file must lie inside the data section and apart from the others
  // before anything is moved: a damaged map could otherwise have one block overwrite another.
  std::vector<uint32> lengths(k);
  uint64 previousEnd = 0;
  for (size_t e = 0; e < k; ++e) {
    const uint32 offset = Get32(entries[e] + kEntryData);
    if (uint64(offset) + 4 > h.dataSize) return kEofErr;
    uint8 word[4];
    MgErr err = io_->SeekFromStart(uint64(h.dataOffset) + offset);
    if (!err) err = io_->Read(word, 4);
    if (err) return err;
    lengths[e] = GetBE32(word);
    if (uint64(offset) + 4 + lengths[e] > h.dataSize) return kEofErr;
    if (e > 0 && offset < previousEnd) return kIoErr;
    previousEnd = uint64(offset) + 4 + lengths[e];
  }

  // Blocks that already sit where the new layout puts them stay. Only a data section at 32
  // keeps anything, since the new one starts there.
  layout->moved.clear();
  layout->keptEnd = 0;
  layout->movedSize = 0;
  size_t e = 0;
  if (h.dataOffset == kHeaderSize)
    for (; e < k && Get32(entries[e] + kEntryData) == layout->keptEnd; ++e)
      layout->keptEnd += BlockSize(lengths[e]);
  for (; e < k; ++e) layout->moved.push_back({entries[e], Get32(entries[e] + kEntryData), lengths[e], true});
  for (size_t c = k; c < n; ++c) {
    DKResource* resource = nullptr;
    if (const MgErr err = LoadEntry(Get32(TypeEntry(0)), entries[c], &resource)) return err;
    const uint32 length = resource->data_ ? resource->data_->Size() : 0;
    layout->moved.push_back({entries[c], 0, length, false});
  }
  cache_.Clear();
  for (const Layout::Block& block : layout->moved) layout->movedSize += BlockSize(block.length);
  return kNoErr;
}

// Writes the moved blocks from `tailStart` on, then the map behind them and the header that
// points at it. Until the header is written the file still holds the previous container,
// which nothing here overwrites; a failure before that point leaves the map as it was.
MgErr DKResFile::WriteLayout(const Layout& layout, uint64 tailStart) {
  const HeaderInfo h = Header();
  const uint64 mapStart = tailStart + layout.movedSize;
  if (mapStart - kHeaderSize > 0xFFFFFFFFu || mapStart > 0xFFFFFFFFu) return kDiskFullErr;
  // The file reaches the start of the tail, so that every seek below lands inside it.
  uint64 fileSize = 0;
  MgErr err = io_->Size(&fileSize);
  if (!err && fileSize < tailStart) err = io_->SetEOF(tailStart);
  if (err) return err;
  std::vector<uint8> buffer(std::max(kSingleWriteLimit, kCopyChunk));
  uint64 position = tailStart;
  std::vector<uint32> newOffsets;
  newOffsets.reserve(layout.moved.size());
  for (const Layout::Block& block : layout.moved) {
    const uint64 size = BlockSize(block.length);
    DKResource* resource = ObjectAt(block.entry);
    const uint8* data = resource && resource->data_ ? resource->data_->Data() : nullptr;
    if ((err = io_->SeekFromStart(position))) return err;
    if (block.inFile) {
      // Copied from its old place, which lies outside everything written so far; the bytes
      // in the file are the resource's, whatever became of a handle handed out for it.
      uint64 done = 0;
      const uint64 from = uint64(h.dataOffset) + block.oldOffset;
      while (done < 4 + uint64(block.length)) {
        const uint32 chunk = uint32(std::min<uint64>(kCopyChunk, 4 + uint64(block.length) - done));
        if ((err = io_->SeekFromStart(from + done)) || (err = io_->Read(buffer.data(), chunk)) ||
            (err = io_->SeekFromStart(position + done)) || (err = io_->Write(buffer.data(), chunk)))
          return err;
        done += chunk;
      }
      const uint32 pad = uint32(size - 4 - block.length);
      std::memset(buffer.data(), 0, 4);
      if (pad && (err = io_->Write(buffer.data(), pad))) return err;
    } else if (size <= kSingleWriteLimit) {
      PutBE32(block.length, buffer.data());
      if (block.length) std::memcpy(buffer.data() + 4, data, block.length);
      std::memset(buffer.data() + 4 + block.length, 0, size - 4 - block.length);
      if ((err = io_->Write(buffer.data(), uint32(size)))) return err;
    } else {
      uint8 word[4] = {0, 0, 0, 0};
      PutBE32(block.length, buffer.data());
      if ((err = io_->Write(buffer.data(), 4)) || (err = io_->Write(data, block.length))) return err;
      const uint32 pad = uint32(size - 4 - block.length);
      if (pad && (err = io_->Write(word, pad))) return err;
    }
    newOffsets.push_back(uint32(position - kHeaderSize));
    position += size;
  }

  // The map describes the new layout while it is written; on failure it is put back.
  uint8 oldHeader[kHeaderSize];
  std::memcpy(oldHeader, Map(), kHeaderSize);
  std::vector<uint64> oldValues(layout.moved.size());
  for (size_t b = 0; b < layout.moved.size(); ++b) {
    const uint32 entry = layout.moved[b].entry;
    oldValues[b] = uint64(Get32(entry + kEntryData)) << 32 | Get32(entry + kEntryAttrs);
    Put32(entry + kEntryData, newOffsets[b]);
    Put32(entry + kEntryAttrs, Get32(entry + kEntryAttrs) & ~kResChanged);
  }
  Put32(offsetof(RsrcHeader, dataOffset), kHeaderSize);
  Put32(offsetof(RsrcHeader, dataSize), uint32(mapStart - kHeaderSize));
  Put32(offsetof(RsrcHeader, mapOffset), uint32(mapStart));
  Put32(offsetof(RsrcHeader, mapSize), MapSize());

  std::vector<uint32> tokens;
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t)
    for (int32 r = 0, n = RefCount(t); r < n; ++r) {
      const uint32 at = RefList(t) + uint32(r) * kRefEntrySize + kEntryObject;
      tokens.push_back(Get32(at));
      Put32(at, 0);
    }
  uint8 header[kHeaderSize];
  ConvertMapToFile(Map(), MapSize());
  std::memcpy(header, Map(), kHeaderSize);
  err = io_->SeekFromStart(mapStart);
  if (!err) err = io_->Write(Map(), MapSize());
  ConvertMapToNative(Map(), MapSize());
  size_t token = 0;
  for (int32 t = 0; t < types; ++t)
    for (int32 r = 0, n = RefCount(t); r < n; ++r) Put32(RefList(t) + uint32(r) * kRefEntrySize + kEntryObject, tokens[token++]);
  // The header is written only once the map is on the device.
  if (!err) err = io_->Flush();
  if (!err) err = io_->SeekFromStart(0);
  if (!err) err = io_->Write(header, kHeaderSize);
  if (err) {
    std::memcpy(Map(), oldHeader, kHeaderSize);
    for (size_t b = 0; b < layout.moved.size(); ++b) {
      Put32(layout.moved[b].entry + kEntryData, uint32(oldValues[b] >> 32));
      Put32(layout.moved[b].entry + kEntryAttrs, uint32(oldValues[b]));
    }
    return err;
  }
  io_->Flush();
  diskMapOffset_ = mapStart;
  diskMapSize_ = MapSize();
  return io_->SetEOF(mapStart + MapSize());
}

MgErr DKResFile::UpdateLocked() {
  if (TypeCount() == 0) {
    // The empty container: the header alone.
    HeaderInfo empty = Header();
    empty.mapOffset = empty.dataOffset = kHeaderSize;
    empty.mapSize = empty.dataSize = 0;
    uint8 header[kHeaderSize];
    EncodeHeader(empty, header);
    MgErr err = io_->SeekFromStart(0);
    if (!err) err = io_->Write(header, kHeaderSize);
    if (err) return err;
    io_->Flush();
    Put32(offsetof(RsrcHeader, mapOffset), kHeaderSize);
    Put32(offsetof(RsrcHeader, mapSize), 0);
    Put32(offsetof(RsrcHeader, dataOffset), kHeaderSize);
    Put32(offsetof(RsrcHeader, dataSize), 0);
    diskMapOffset_ = kHeaderSize;
    diskMapSize_ = 0;
    return io_->SetEOF(kHeaderSize);
  }
  for (int pass = 0; pass < 2; ++pass) {
    Layout layout;
    if (const MgErr err = PlanLayout(&layout)) return err;
    const uint64 finalStart = kHeaderSize + layout.keptEnd;
    const uint64 finalEnd = finalStart + layout.movedSize + MapSize();
    // The new layout may only be written in place when it covers nothing that the file's
    // current header still refers to; otherwise it first goes behind the end of the file
    // as a complete container, and is moved down from there.
    const uint64 dataStart = Header().dataOffset;
    bool inPlace = diskMapSize_ == 0 ||
                   !Overlap(diskMapOffset_, diskMapOffset_ + diskMapSize_, finalStart, finalEnd);
    for (const Layout::Block& block : layout.moved)
      if (block.inFile && Overlap(dataStart + block.oldOffset, dataStart + block.oldOffset + 4 + block.length,
                                  finalStart, finalEnd))
        inPlace = false;
    if (inPlace) {
      const MgErr err = WriteLayout(layout, finalStart);
      if (!err) Put32(offsetof(RsrcMapHead, attributes), Get32(offsetof(RsrcMapHead, attributes)) & ~kMapChanged);
      return err;
    }
    uint64 fileSize = 0;
    if (const MgErr err = io_->Size(&fileSize)) return err;
    const uint64 aside = (std::max(fileSize, finalEnd) + 3) & ~uint64(3);
    if (const MgErr err = WriteLayout(layout, aside)) return err;
  }
  return kBugErr;
}

MgErr DKResFile::RUpdateFile() {
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  if (!(Get32(offsetof(RsrcMapHead, attributes)) & kMapChanged)) return kNoErr;
  if (io_->ReadOnly()) return kPermErr;
  return UpdateLocked();
}

MgErr DKResFile::RPreAllocFile(uint32 size) {
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  if (IsReadOnly()) {
    DK_DEBUG(kDbgSevTrace) << "Tried to call RPreAllocFile on a readonly file";
    return kPermErr;
  }
  if (!io_ || !io_->HasFile()) return kNoErr;
  UPtr zeros = DSNewPClr(std::max(size, kPreAllocMinimum));
  if (!zeros) return kMemFullErr;
  uint64 end = 0;
  MgErr err = io_->Size(&end);
  if (!err) err = io_->SeekFromEnd(0);
  if (!err) {
    err = io_->Write(zeros, size);
    if (!err) err = io_->Flush();
    if (err) io_->SetEOF(end);
  }
  DSDisposePtr(zeros);
  return err;
}

MgErr DKResFile::RGetMemFileHandle(DSHandle* out) {
  if (!out) {
    DK_DEBUG(kDbgSevError) << "Cannot pass NULL hp to DKResFile::RGetMemFileHandle";
    return kBugErr;
  }
  if (!open_) return kNotResFileErr;
  ThMutexLock lock(ResourceLock());
  return BuildImage(out);
}

MgErr DKResFile::BuildImage(DSHandle* out) {
  std::vector<uint32> entries;
  uint64 dataSize = 0;
  const int32 types = TypeCount();
  for (int32 t = 0; t < types; ++t)
    for (int32 r = 0, n = RefCount(t); r < n; ++r) {
      const uint32 entry = RefList(t) + uint32(r) * kRefEntrySize;
      DKResource* resource = ObjectAt(entry);
      if (!resource || !resource->data_) return kArgErr;
      entries.push_back(entry);
      dataSize += BlockSize(resource->data_->Size());
    }
  const uint64 total = kHeaderSize + dataSize + MapSize();
  if (total > 0x7FFFFFFFu) return kMemFullErr;
  DSHandle image = DSNewHClr(uint32(total));
  if (!image) return kMemFullErr;
  uint8* bytes = *image;
  uint8* map = bytes + kHeaderSize + dataSize;
  std::memcpy(map, Map(), MapSize());
  uint32 offset = 0;
  for (const uint32 entry : entries) {
    ResourceData* data = ObjectAt(entry)->data_;
    const uint32 length = data->Size();
    PutBE32(length, bytes + kHeaderSize + offset);
    if (length) std::memcpy(bytes + kHeaderSize + offset + 4, data->Data(), length);
    WriteAs(offset, map + entry + kEntryData);
    WriteAs(ReadAs<uint32>(map + entry + kEntryAttrs) & ~kResChanged, map + entry + kEntryAttrs);
    WriteAs(uint32(0), map + entry + kEntryObject);
    offset += uint32(BlockSize(length));
  }
  WriteAs(kHeaderSize, map + offsetof(RsrcHeader, dataOffset));
  WriteAs(uint32(dataSize), map + offsetof(RsrcHeader, dataSize));
  WriteAs(uint32(kHeaderSize + dataSize), map + offsetof(RsrcHeader, mapOffset));
  WriteAs(MapSize(), map + offsetof(RsrcHeader, mapSize));
  ConvertMapToFile(map, MapSize());
  std::memcpy(bytes, map, kHeaderSize);
  *out = image;
  return kNoErr;
}
