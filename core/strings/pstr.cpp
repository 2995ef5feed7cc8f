// Functions on Pascal strings (PStr: a length byte and at most 255 characters).
#include "strings/pstr.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/debugstream.h"
#include "strings/chars.h"

#undef DK_UNIT
#define DK_UNIT "strings"

namespace {

// A null string is read as this one-byte string of length 0.
constexpr uint8 kEmptyPStr[1] = {0};

ConstPStr OrEmpty(ConstPStr p) { return p ? p : kEmptyPStr; }

void CopyBytes(void* dst, const void* src, int32 n) {
  // memmove lets source and destination overlap; counts of 0 or below copy nothing.
  if (n > 0) std::memmove(dst, src, static_cast<size_t>(n));
}

}  // namespace

int32 PStrSize(ConstPStr p) { return p ? p[0] + 1 : 0; }

int32 PStrCat(PStr dst, ConstPStr src) {
  src = OrEmpty(src);
  int32 dstLen = dst[0];
  // Example: a dst of 250 characters and a src of 10 take only 5, giving 255.
  int32 added = std::min<int32>(src[0], kPStrMaxLength - dstLen);
  CopyBytes(dst + 1 + dstLen, src + 1, added);
  dst[0] = static_cast<uint8>(dstLen + added);
  return dst[0];
}

PStr PStrCopy(PStr dst, ConstPStr src) {
  if (!dst) return dst;
  CopyBytes(dst, OrEmpty(src), PStrSize(OrEmpty(src)));
  return dst;
}

int32 PStrCaseCmp(ConstPStr a, ConstPStr b) {
  if (a == b) return 0;
  a = OrEmpty(a);
  b = OrEmpty(b);
  int32 common = std::min(a[0], b[0]);
  for (int32 i = 1; i <= common; ++i) {
    int32 diff = ToLowerChar(a[i]) - ToLowerChar(b[i]);
    if (diff != 0) return diff;
  }
  return a[0] - b[0];
}

int32 PStrCaseEqual(ConstPStr a, ConstPStr b) {
  // Differing lengths give 0 without comparing any characters.
  return OrEmpty(a)[0] == OrEmpty(b)[0] && PStrCaseCmp(a, b) == 0;
}

int32 PStrToCStr(ConstPStr p, CStr out) {
  p = OrEmpty(p);
  int32 n = p[0];
  CopyBytes(out, p + 1, n);
  out[n] = '\0';
  return n;
}

int32 CToPStr(ConstCStr c, PStr out) {
  int32 n = 0;
  while (n < kPStrMaxLength && c && c[n] != '\0') ++n;
  CopyBytes(out + 1, c, n);
  out[0] = static_cast<uint8>(n);
  return n;
}

int32 PStrToLStrBlock(ConstPStr p, LStrPtr block) {
  p = OrEmpty(p);
  int32 n = p[0];
  auto* bytes = reinterpret_cast<uint8*>(block);
  // The count is copied as a raw int32 into the header, in the machine's byte order.
  std::memcpy(bytes, &n, sizeof n);
  CopyBytes(bytes + kLStrHeaderSize, p + 1, n);
  return n;
}

PStr PStrListItem(UHandle list, int32 index) {
  if (!list || !*list) {
    DK_DEBUG(kDbgSevFatal) << "PStrListItem: no list handle";
    return nullptr;
  }
  int32 count;
  std::memcpy(&count, *list, sizeof count);
  if (count <= 0) return nullptr;
  // Example: index 7 in a list of 3 strings gives the last one, index 2; index -1 gives the first.
  index = std::clamp(index, 0, count - 1);
  PStr item = *list + sizeof count;
  // Each step skips one length byte and its characters, so the strings must lie packed one after
  // another.
  for (int32 i = 0; i < index; ++i) item += PStrSize(item);
  return item;
}
