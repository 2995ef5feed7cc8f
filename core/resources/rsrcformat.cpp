// The 'RSRC' container format: header checks, the map's checks and its byte-order conversion.
#include "resources/rsrcformat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "numeric/byteorder.h"
#include "numeric/sortsearch.h"
#include "numeric/unaligned.h"

namespace dk::rsrc {

namespace {

using dk::numeric::ReadAs;
using dk::numeric::WriteAs;

void Swap32At(uint8* map, uint64 offset) { SwapBytes32(map + offset); }

// The swaps of the map's fixed part: the header copy's version, offsets and sizes, and the
// attributes and list offsets. The reserved words and the four-character codes stay.
void SwapFixedPart(uint8* map) {
  SwapBytes16(map + offsetof(RsrcHeader, version));
  // The swapped words are mapOffset, mapSize, dataOffset and dataSize, at offsets 16 to 28.
  for (uint32 off = offsetof(RsrcHeader, mapOffset); off < kHeaderSize; off += 4) Swap32At(map, off);
  Swap32At(map, offsetof(RsrcMapHead, attributes));
  Swap32At(map, offsetof(RsrcMapHead, typeListOffset));
  Swap32At(map, offsetof(RsrcMapHead, nameListOffset));
}

// Swaps the type list and every reference entry; `nativeCounts` says whether the counts are
// read before (native to file) or after (file to native) their own swap.
void SwapLists(uint8* map, uint32 size, bool countsAreNative) {
  const uint32 typeList = ReadAs<uint32>(map + offsetof(RsrcMapHead, typeListOffset));
  // A map too small to hold the type count is left untouched.
  if (uint64(typeList) + kTypeCountSize > size) return;
  // The count is read in native order in both directions and returned plus one. For example, a
  // stored 0 means one entry.
  auto count = [&](uint64 off) {
    if (!countsAreNative) Swap32At(map, off);
    const int32 n = ReadAs<int32>(map + off);
    if (countsAreNative) Swap32At(map, off);
    return int64(n) + 1;
  };
  const int64 types = count(typeList);
  // The reference lists are walked sequentially from the end of the type list, relying on the
  // contiguity that ListsAreSound demands, not on refListOffset.
  uint64 ref = typeList + kTypeCountSize + uint64(types) * kTypeEntrySize;
  for (int64 t = 0; t < types; ++t) {
    const uint64 entry = typeList + kTypeCountSize + uint64(t) * kTypeEntrySize;
    const int64 refs = count(entry + offsetof(RsrcTypeEntry, countMinus1));
    Swap32At(map, entry + offsetof(RsrcTypeEntry, refListOffset));
    for (int64 r = 0; r < refs; ++r, ref += kRefEntrySize)
      for (uint32 f = 0; f < offsetof(RsrcRefEntry, object); f += 4) Swap32At(map, ref + f);
  }
}

// Compares the first int32 of each entry, which is its id.
int32 CompareIds(const void* a, const void* b) {
  const int32 x = ReadAs<int32>(a), y = ReadAs<int32>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The structural checks on a map in file order; true when every list lies where it must.
bool ListsAreSound(const uint8* map, uint32 size) {
  const uint64 typeList = GetBE32(map + offsetof(RsrcMapHead, typeListOffset));
  const uint64 nameList = GetBE32(map + offsetof(RsrcMapHead, nameListOffset));
  if (typeList < kMapHeadSize) return false;
  uint64 refEnd = typeList;
  std::vector<std::pair<uint64, uint64>> names;  // start and end of each name in the map
  // A type list starting exactly at the map's end means the map has no types.
  if (typeList != size) {
    if (typeList + kTypeCountSize > size) return false;
    const int64 types = int64(int32(GetBE32(map + typeList))) + 1;
    // A stored count of -1 gives 0 types; anything lower is rejected.
    if (types < 0) return false;
    refEnd = typeList + kTypeCountSize + uint64(types) * kTypeEntrySize;
    if (refEnd > size) return false;
    std::vector<uint32> seen;
    for (int64 t = 0; t < types; ++t) {
      const uint8* entry = map + typeList + kTypeCountSize + t * kTypeEntrySize;
      const uint32 type = ReadAs<uint32>(entry);
      if (std::find(seen.begin(), seen.end(), type) != seen.end()) return false;
      seen.push_back(type);
      const int64 refs = int64(int32(GetBE32(entry + 4))) + 1;
      // Each list must start where the previous one ended. With one type at 52, refEnd is
      // 52+4+12=68, so its refListOffset must be 16.
      if (refs < 1 || typeList + GetBE32(entry + 8) != refEnd) return false;
      const uint64 listEnd = refEnd + uint64(refs) * kRefEntrySize;
      if (listEnd > size) return false;
      for (uint64 r = refEnd; r < listEnd; r += kRefEntrySize) {
        const int32 nameOffset = int32(GetBE32(map + r + 4));
        if (nameOffset == -1) continue;
        // A named entry needs a name list.
        if (nameOffset < 0 || nameList == 0) return false;
        const uint64 start = nameList + uint64(nameOffset);
        if (start >= size) return false;
        // A name spans its length byte plus that many characters.
        names.emplace_back(start, start + 1 + map[start]);
      }
      refEnd = listEnd;
    }
  }
  // Without a name list, the reference lists must end exactly at the map's end.
  if (nameList == 0) return refEnd == size;
  if (nameList < refEnd || nameList > size) return false;
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].second > size) return false;
    // After sorting by start, a name that begins before the previous one ends is shared or
    // overlapping.
    if (i + 1 < names.size() && names[i + 1].first < names[i].second) return false;
  }
  return true;
}

// Sorts every reference list of a native map by id; false when one type holds an id twice.
bool SortReferenceLists(uint8* map, uint32 size) {
  const uint32 typeList = ReadAs<uint32>(map + offsetof(RsrcMapHead, typeListOffset));
  // A map too small to hold the type count has nothing to sort and counts as success.
  if (uint64(typeList) + kTypeCountSize > size) return true;
  const int32 types = ReadAs<int32>(map + typeList) + 1;
  for (int32 t = 0; t < types; ++t) {
    const uint8* entry = map + typeList + kTypeCountSize + t * kTypeEntrySize;
    const int32 refs = ReadAs<int32>(entry + 4) + 1;
    uint8* list = map + typeList + ReadAs<uint32>(entry + 8);
    bool ordered = true;
    // Sorting happens only when ids are not already strictly increasing.
    for (int32 r = 1; r < refs && ordered; ++r)
      ordered = ReadAs<int32>(list + (r - 1) * kRefEntrySize) < ReadAs<int32>(list + r * kRefEntrySize);
    if (ordered) continue;
    SortArray(list, refs, kRefEntrySize, CompareIds);
    // After the sort, equal ids sit next to each other.
    for (int32 r = 1; r < refs; ++r)
      if (ReadAs<int32>(list + (r - 1) * kRefEntrySize) == ReadAs<int32>(list + r * kRefEntrySize))
        return false;
  }
  return true;
}

}  // namespace

bool HeaderIsValid(const uint8* bytes) {
  if (std::memcmp(bytes, "RSRC", 4) != 0) return false;
  const int16 version = int16(bytes[6] << 8 | bytes[7]);
  // Version 2 is accepted without the CR LF bytes; version 3 and above require them.
  return version == 2 || (version >= 3 && bytes[4] == 0x0D && bytes[5] == 0x0A);
}

HeaderInfo DecodeHeader(const uint8* bytes) {
  HeaderInfo h;
  h.version = int16(bytes[6] << 8 | bytes[7]);
  // Type and creator are copied as raw four-character bytes; the numbers are decoded as
  // big-endian.
  h.fileType = ReadAs<uint32>(bytes + 8);
  h.creator = ReadAs<uint32>(bytes + 12);
  h.mapOffset = GetBE32(bytes + 16);
  h.mapSize = GetBE32(bytes + 20);
  h.dataOffset = GetBE32(bytes + 24);
  h.dataSize = GetBE32(bytes + 28);
  return h;
}

void EncodeHeader(const HeaderInfo& info, uint8* bytes) {
  std::memcpy(bytes, "RSRC\r\n", 6);
  bytes[6] = uint8(uint16(info.version) >> 8);
  bytes[7] = uint8(info.version);
  WriteAs(info.fileType, bytes + 8);
  WriteAs(info.creator, bytes + 12);
  PutBE32(info.mapOffset, bytes + 16);
  PutBE32(info.mapSize, bytes + 20);
  PutBE32(info.dataOffset, bytes + 24);
  PutBE32(info.dataSize, bytes + 28);
}

MgErr CheckAndConvertMapToNative(uint8* map, uint32 size, const uint8* header) {
  // The map opens with a copy of the header's first 16 bytes: magic, CR LF, version, type and
  // creator.
  if (size < kMapHeadSize || std::memcmp(map, header, 16) != 0) return kIoErr;
  if (GetBE32(map + offsetof(RsrcMapHead, typeListOffset)) > size ||
      GetBE32(map + offsetof(RsrcMapHead, nameListOffset)) > size)
    return kIoErr;
  if (!ListsAreSound(map, size)) return kIoErr;
  SwapFixedPart(map);
  SwapLists(map, size, false);
  // On duplicate ids, the buffer goes back to file order, keeping any lists already sorted.
  if (!SortReferenceLists(map, size)) {
    ConvertMapToFile(map, size);
    return kIoErr;
  }
  return kNoErr;
}

void ConvertMapToFile(uint8* map, uint32 size) {
  // The lists are swapped first, while typeListOffset is still native. ConvertMapToNative does the
  // reverse for the same reason.
  SwapLists(map, size, true);
  SwapFixedPart(map);
}

void ConvertMapToNative(uint8* map, uint32 size) {
  SwapFixedPart(map);
  SwapLists(map, size, false);
}

}  // namespace dk::rsrc
