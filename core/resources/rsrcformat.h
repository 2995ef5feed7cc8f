// The 'RSRC' container format: header and map layouts, checks and byte-order conversion.
#pragma once

#include <cstddef>

#include "base/dktypes.h"

namespace dk::rsrc {

// A four-character code as the uint32 whose memory bytes are its characters in reading order.
constexpr uint32 FourCC(const char (&s)[5]) {
  return uint32(uint8(s[0])) | uint32(uint8(s[1])) << 8 | uint32(uint8(s[2])) << 16 |
         uint32(uint8(s[3])) << 24;
}

// The 32-byte header, as its fields sit in the file (every number big-endian there).
struct RsrcHeader {
  uint8 magic[4];
  uint8 crlf[2];
  int16 version;
  uint32 fileType;
  uint32 creator;
  uint32 mapOffset;
  uint32 mapSize;
  uint32 dataOffset;
  uint32 dataSize;
};
static_assert(sizeof(RsrcHeader) == 32 && offsetof(RsrcHeader, version) == 6 &&
              offsetof(RsrcHeader, fileType) == 8 && offsetof(RsrcHeader, creator) == 12 &&
              offsetof(RsrcHeader, mapOffset) == 16 && offsetof(RsrcHeader, mapSize) == 20 &&
              offsetof(RsrcHeader, dataOffset) == 24 && offsetof(RsrcHeader, dataSize) == 28);

// The fixed start of the map; the type list, reference lists and name list follow.
struct RsrcMapHead {
  RsrcHeader header;
  uint32 reserved1;
  uint32 reserved2;
  uint32 attributes;
  uint32 typeListOffset;  // from the start of the map
  uint32 nameListOffset;  // from the start of the map; 0 while no resource has a name
};
static_assert(sizeof(RsrcMapHead) == 52 && offsetof(RsrcMapHead, attributes) == 40 &&
              offsetof(RsrcMapHead, typeListOffset) == 44 &&
              offsetof(RsrcMapHead, nameListOffset) == 48);

struct RsrcTypeEntry {
  uint32 type;
  int32 countMinus1;
  uint32 refListOffset;  // from the start of the type list
};
static_assert(sizeof(RsrcTypeEntry) == 12 && offsetof(RsrcTypeEntry, refListOffset) == 8);

struct RsrcRefEntry {
  int32 id;
  int32 nameOffset;  // from the start of the name list; -1 for no name
  uint32 attributes;
  uint32 dataOffset;  // from the start of the data section
  uint32 object;      // 0 in a file; while open, the token of the entry's resource object
};
static_assert(sizeof(RsrcRefEntry) == 20 && offsetof(RsrcRefEntry, dataOffset) == 12 &&
              offsetof(RsrcRefEntry, object) == 16);

// Offsets of the fields that are read and written in place.
constexpr uint32 kEntryName = offsetof(RsrcRefEntry, nameOffset);
constexpr uint32 kEntryAttrs = offsetof(RsrcRefEntry, attributes);
constexpr uint32 kEntryData = offsetof(RsrcRefEntry, dataOffset);
constexpr uint32 kEntryObject = offsetof(RsrcRefEntry, object);
constexpr uint32 kTypeCount = offsetof(RsrcTypeEntry, countMinus1);
constexpr uint32 kTypeRefList = offsetof(RsrcTypeEntry, refListOffset);

constexpr uint32 kHeaderSize = sizeof(RsrcHeader);
constexpr uint32 kMapHeadSize = sizeof(RsrcMapHead);
constexpr uint32 kTypeCountSize = 4;
constexpr uint32 kTypeEntrySize = sizeof(RsrcTypeEntry);
constexpr uint32 kRefEntrySize = sizeof(RsrcRefEntry);
constexpr int16 kWrittenVersion = 3;

// Map attributes.
constexpr uint32 kMapChanged = 0x20;
constexpr uint32 kMapReadOnly = 0x80;
// Resource attributes.
constexpr uint32 kResChanged = 0x02;
constexpr uint32 kResProtected = 0x08;

// The header in native byte order.
struct HeaderInfo {
  int16 version = 0;
  uint32 fileType = 0;
  uint32 creator = 0;
  uint32 mapOffset = 0;
  uint32 mapSize = 0;
  uint32 dataOffset = 0;
  uint32 dataSize = 0;
};

// Whether 32 bytes in file order form a valid header: the magic, and version 2, or version 3
// or above with the bytes 0x0D 0x0A.
bool HeaderIsValid(const uint8* bytes);
HeaderInfo DecodeHeader(const uint8* bytes);
// The file form of a header that this system writes (version 3, 0x0D 0x0A).
void EncodeHeader(const HeaderInfo& info, uint8* bytes);

// Checks a map in file order of `size` bytes against the header that `header` holds (file
// order) and converts it to native order in place. Beyond the header comparison and the list
// offsets, every list must lie inside the map as the open map's invariants require: types
// distinct, each with at least one entry, reference lists contiguous in type-list order right
// behind the type list, the name list behind them, names inside the map and not shared or
// overlapping. 6 for any violation. Reference lists out of
// id order are sorted; two equal ids in one type give 6.
MgErr CheckAndConvertMapToNative(uint8* map, uint32 size, const uint8* header);
// The native map's conversion to file order (the object slots are left as they are).
void ConvertMapToFile(uint8* map, uint32 size);
// Back from file order, for a map that was valid when it was converted to file order.
void ConvertMapToNative(uint8* map, uint32 size);

// Big-endian 32-bit numbers at any address.
inline uint32 GetBE32(const uint8* p) {
  return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}
inline void PutBE32(uint32 v, uint8* p) {
  p[0] = uint8(v >> 24);
  p[1] = uint8(v >> 16);
  p[2] = uint8(v >> 8);
  p[3] = uint8(v);
}

// The size in the data section of a block that holds `length` bytes.
constexpr uint64 BlockSize(uint64 length) { return (4 + length + 3) & ~uint64(3); }

}  // namespace dk::rsrc
