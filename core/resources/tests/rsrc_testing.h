// Test helpers: containers laid out byte by byte, and resource files over memory.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "resources/resfile.h"
#include "resources/rsrcformat.h"

namespace rsrc_testing {

using Bytes = std::vector<uint8>;
using dk::rsrc::FourCC;

// Resource types the tests use.
inline constexpr uint32 kTEXT = FourCC("TEXT");
inline constexpr uint32 kICON = FourCC("ICON");
inline constexpr uint32 kSTRL = FourCC("STR#");
inline constexpr uint32 kDKSB = FourCC("DKSB");
inline constexpr uint32 kPLAT = FourCC("PLAT");
inline constexpr uint32 kDRVK = FourCC("DRVK");

// Appends big-endian numbers, codes and Pascal strings.
struct ByteWriter {
  // The output so far; each call appends at the end, so chained calls lay the fields out in call
  // order.
  Bytes bytes;
  // Most significant byte first: 0x01020304 becomes 01 02 03 04.
  ByteWriter& U32(uint32 v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8(v >> s));
    return *this;
  }
  ByteWriter& U16(uint16 v) {
    bytes.push_back(uint8(v >> 8));
    bytes.push_back(uint8(v));
    return *this;
  }
  // Copies exactly four characters and no terminator, so c must point at four or more.
  ByteWriter& Code(const char* c) {
    bytes.insert(bytes.end(), c, c + 4);
    return *this;
  }
  ByteWriter& Raw(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // One length byte, then the characters: "abc" gives 03 'a' 'b' 'c'; the length is s.size() cut
  // to eight bits, so s must be shorter than 256.
  ByteWriter& PStr(const std::string& s) {
    bytes.push_back(uint8(s.size()));
    return Raw(s);
  }
  // Writes 32 bytes: "RSRC", CR LF or two zeros, the version, the type and creator codes, then the
  // map offset, map size, data offset and data size at byte offsets 16, 20, 24 and 28, which the
  // tests patch with PutBE32.
  ByteWriter& Header(int16 version, const char* type, const char* creator, uint32 mapOffset,
                     uint32 mapSize, uint32 dataOffset, uint32 dataSize, bool crlf = true) {
    Raw("RSRC");
    bytes.push_back(crlf ? 0x0D : 0);
    bytes.push_back(crlf ? 0x0A : 0);
    U16(uint16(version));
    Code(type).Code(creator);
    return U32(mapOffset).U32(mapSize).U32(dataOffset).U32(dataSize);
  }
};

// Reads the big-endian word at at; the caller keeps at + 3 inside b.
inline uint32 GetBE32(const Bytes& b, size_t at) {
  return uint32(b[at]) << 24 | uint32(b[at + 1]) << 16 | uint32(b[at + 2]) << 8 | b[at + 3];
}
// Overwrites in place without growing b, so at + 4 must not exceed b.size().
inline void PutBE32(Bytes& b, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8(v >> (24 - 8 * i));
}

// The container of an empty new file.
inline Bytes EmptyContainer(const char* type = "DKSB", const char* creator = "DRVK") {
  // Both sections start at 32, right behind the header, and both are empty, so the container is
  // the 32-byte header alone.
  return ByteWriter().Header(3, type, creator, 32, 0, 32, 0).bytes;
}

inline Bytes HandleBytes(DSHandle h) { return Bytes(*h, *h + DSHandleByteSize(h)); }

// A failed allocation yields null; an empty s makes an empty handle and skips the copy.
inline DSHandle NewHandleWith(const std::string& s) {
  DSHandle h = DSNewHandle(uint32(s.size()));
  if (h && !s.empty()) std::memcpy(*h, s.data(), s.size());
  return h;
}

// The vector temporary lives to the end of the full expression, so P("abc").data() stays valid
// through the call it is passed to.
inline Bytes P(const std::string& s) {
  Bytes b{uint8(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// A DKResFile over bytes in memory, with the store kept in sight.
struct MemFile {
  DKResFile file;
  // Points at the store passed to ROpen so that tests can read the bytes written back; it is null
  // after a failed open.
  MemResIO* io = nullptr;
  MgErr openResult = kNoErr;

  explicit MemFile(Bytes bytes, bool readOnly = false, bool image = false) {
    auto store = std::make_unique<MemResIO>(std::move(bytes), readOnly, image);
    io = store.get();
    openResult = file.ROpen(std::move(store));
    if (openResult) io = nullptr;
  }
  // Gives "<missing>" when RGet fails; otherwise all r->Size() bytes, zeros included.
  std::string Data(uint32 type, int32 id) {
    Resource* r = nullptr;
    if (file.RGet(type, id, &r)) return "<missing>";
    return std::string(reinterpret_cast<const char*>(r->DataPtr()), r->Size());
  }
};

// What a container holds: (type, id) -> (name, attributes, bytes).
using Contents = std::map<std::pair<uint32, int32>, std::tuple<std::string, uint32, std::string>>;

// Opens the bytes read-only and reads every resource; false when any step fails.
inline bool ReadContents(const Bytes& bytes, Contents* out) {
  // Cleared first, so a false result can leave the entries read before the failing step.
  out->clear();
  MemFile f(bytes, true);
  if (f.openResult) return false;
  int32 types = 0;
  if (f.file.RCountTypes(&types)) return false;
  // Types and entries are numbered from 1.
  for (int32 t = 1; t <= types; ++t) {
    uint32 type = 0;
    int32 count = 0;
    if (f.file.RGetIndType(&type, t) || f.file.RCount(type, &count)) return false;
    for (int32 i = 1; i <= count; ++i) {
      Resource* r = nullptr;
      int32 id = 0;
      uint32 attributes = 0;
      // Room for a length byte and 255 characters.
      uint8 name[256];
      if (f.file.RGetInd(type, i, &r) || r->GetInfo(&id, nullptr, name) || r->GetAttrs(&attributes))
        return false;
      (*out)[{type, id}] = {std::string(reinterpret_cast<char*>(name + 1), name[0]), attributes,
                            std::string(reinterpret_cast<const char*>(r->DataPtr()), r->Size())};
    }
  }
  return true;
}

}  // namespace rsrc_testing
