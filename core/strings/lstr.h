// Host strings (LStr) held in a variable: sizing, setting, and access to their characters.
#pragma once

#include "base/dktypes.h"

// The characters of a host string; none for no handle.
inline char* LStrChars(LStrHandle h) {
  return h && *h ? reinterpret_cast<char*>(*h) + kLStrHeaderSize : nullptr;
}
// The count of a host string; 0 for no handle.
inline int32 LStrLength(LStrHandle h) { return h && *h ? (*h)->cnt : 0; }

// Length 0 frees the handle and leaves none; n > 0 makes or resizes the handle to
// n + 4 bytes and sets the count. 1 for no variable or a negative n, 2 without memory.
MgErr LStrSetSize(LStrHandle* var, int32 n);
// Sets the size, then copies n bytes (which may lie inside the string itself).
MgErr LStrSetBytes(LStrHandle* var, const void* bytes, int32 n);
