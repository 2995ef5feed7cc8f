// Bridges between standard-library byte strings and PStr and LStr, and their comparison.
#include "strings/bytestring.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "strings/lstr.h"
#include "strings/pstr.h"

namespace {

// Only ASCII A to Z are lowered; every other byte, code page 1252 capitals included, compares by
// its unsigned value, unlike ToLowerChar.
int32 LowerAsciiLetter(char c) {
  auto byte = static_cast<uint8>(c);
  return (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
}

}  // namespace

void ByteStringToPStr(const std::string& s, PStr p) {
  // Longer strings are cut to kPStrMaxLength bytes; p must have room for n + 1 bytes.
  size_t n = std::min<size_t>(s.size(), kPStrMaxLength);
  std::memcpy(p + 1, s.data(), n);
  p[0] = static_cast<uint8>(n);
}

MgErr ByteStringToPStrSafe(const std::string& s, PStr p) {
  if (!p) return kArgErr;
  ByteStringToPStr(s, p);
  return kNoErr;
}

void ByteStringToLStr(const std::string& s, LStrHandle* var) {
  // Only kMemFullErr becomes std::bad_alloc; any other result of the safe form is not reported.
  if (ByteStringToLStrSafe(s, var) == kMemFullErr) throw std::bad_alloc();
}

MgErr ByteStringToLStrSafe(const std::string& s, LStrHandle* var) {
  if (!var) return kArgErr;
  // A size that would not fit in an int32 together with the header is refused as kMemFullErr
  // before the int32 cast.
  if (s.size() > static_cast<size_t>(INT32_MAX - kLStrHeaderSize)) return kMemFullErr;
  return LStrSetBytes(var, s.data(), static_cast<int32>(s.size()));
}

void PStrToByteString(ConstPStr p, std::string& s) {
  if (p)
    s.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  else
    s.clear();
}

MgErr PStrToByteStringSafe(ConstPStr p, std::string* s) {
  if (!p || !s) return kArgErr;
  // std::string::assign can throw std::bad_alloc, which is mapped to kMemFullErr.
  try {
    PStrToByteString(p, *s);
  } catch (const std::bad_alloc&) {
    return kMemFullErr;
  }
  return kNoErr;
}

int32 RangeCaseCmp(const char* a, int32 aLen, const char* b, int32 bLen) {
  int32 common = std::min(aLen, bLen);
  for (int32 i = 0; i < common; ++i) {
    int32 diff = LowerAsciiLetter(a[i]) - LowerAsciiLetter(b[i]);
    // Only the sign of the difference is kept: any differing pair gives -1 or 1.
    if (diff != 0) return diff < 0 ? -1 : 1;
  }
  if (aLen == bLen) return 0;
  // With equal common characters the shorter range is less, e.g. "ab" against "ABC" gives -1.
  return aLen < bLen ? -1 : 1;
}

int32 ByteStringCaseCmp(const std::string& s, const std::string& t) {
  // Sizes beyond INT32_MAX are clamped, so at most the first INT32_MAX bytes take part in the
  // comparison.
  auto clampedSize = [](const std::string& text) {
    return static_cast<int32>(std::min<size_t>(text.size(), INT32_MAX));
  };
  return RangeCaseCmp(s.data(), clampedSize(s), t.data(), clampedSize(t));
}
