// PointerArray: a resizable array of 32-bit values held in a data-zone handle.
#include "cookies/pointerarray.h"

#include <cstring>

#include "cookies/cookies.h"

void PointerArray::Free() {
  if (values_) ActiveJarSystemCalls().disposeHandle(values_);
  values_ = nullptr;
  count_ = 0;
}

uint32 PointerArray::Get(int32 index) const {
  if (index < 0 || index >= count_) return 0;
  uint32 value;
  std::memcpy(&value, *values_ + sizeof(uint32) * static_cast<uint32>(index), sizeof value);
  return value;
}

MgErr PointerArray::Set(int32 index, uint32 value) {
  if (index < 0 || index >= count_) return kArgErr;
  std::memcpy(*values_ + sizeof(uint32) * static_cast<uint32>(index), &value, sizeof value);
  return kNoErr;
}

MgErr PointerArray::Resize(int32 count) {
  if (count < 0) return kArgErr;
  if (count == 0) {
    Free();
    return kNoErr;
  }
  const int32 kept = count_;
  count_ = 0;
  // A byte size that does not fit in 32 bits would wrap to a small handle.
  if (static_cast<uint32>(count) > UINT32_MAX / sizeof(uint32)) return kMemFullErr;
  const uint32 bytes = sizeof(uint32) * static_cast<uint32>(count);
  const MgErr err = ActiveJarSystemCalls().resizeOrNewHandle(&values_, bytes);
  if (err != kNoErr) return err;
  if (count > kept) {
    std::memset(*values_ + sizeof(uint32) * static_cast<uint32>(kept), 0,
                sizeof(uint32) * static_cast<uint32>(count - kept));
  }
  count_ = count;
  return kNoErr;
}
