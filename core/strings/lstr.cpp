// Host strings (LStr) held in a variable: sizing, setting, and access to their characters.
#include "strings/lstr.h"

#include "memory/memory.h"
#include "strings/detachedtext.h"

MgErr LStrSetSize(LStrHandle* var, int32 n) {
  if (!var || n < 0) return kArgErr;
  // Length 0 keeps no handle: it is disposed of and the variable left null, which LStrChars and
  // LStrLength read as no characters.
  if (n == 0) {
    DSDisposeHandle(reinterpret_cast<DSHandle>(*var));
    *var = nullptr;
    return kNoErr;
  }
  // The block holds the header and the characters, so 10 characters take 14 bytes.
  uint32 size = static_cast<uint32>(n) + kLStrHeaderSize;
  if (!*var) {
    DSHandle h = DSNewHandle(size);
    if (!h) return kMemFullErr;
    *var = reinterpret_cast<LStrHandle>(h);
  } else if (MgErr err = DSSetHandleSize(reinterpret_cast<DSHandle>(*var), size)) {
    return err;
  }
  (**var)->cnt = n;
  return kNoErr;
}

MgErr LStrSetBytes(LStrHandle* var, const void* bytes, int32 n) {
  if (!var || n < 0 || (!bytes && n > 0)) return kArgErr;
  const char* src = static_cast<const char*>(bytes);
  dk::DetachedText detached;
  // Only the current characters are checked, since LStrSetSize may move or free them before the
  // copy.
  if (dk::Overlaps(src, n, LStrChars(*var), LStrLength(*var))) {
    if (!detached.Assign(src, n)) return kMemFullErr;
    src = detached.Data();
  }
  if (MgErr err = LStrSetSize(var, n)) return err;
  if (n > 0) MoveBlock(src, LStrChars(*var), static_cast<size_t>(n));
  return kNoErr;
}
