// The data zone's records: master-pointer blocks, the handle block header and the zone record.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/dktypes.h"

namespace dk::memory {

constexpr uint32 kMasterPointersPerBlock = 10000;
constexpr int32 kInitialMasterPointerBlocks = 5;

// A master-pointer block: a link to the next block, then 10000 master pointers. A master
// pointer in use holds its handle's data address (non-zero, even); a free one holds the
// address of the next free master pointer with bit 0 set (the last free one holds 1); a taken
// but empty one holds 0. The link is written once, before the block is published.
struct MasterPointerBlock {
  MasterPointerBlock* next;
  UPtr masters[kMasterPointersPerBlock];
};

// The header in front of a handle's data: the data size and the owning handle. The data
// starts right behind the header, or 4 bytes further when the size divided by 8 leaves 4, so
// that a 4-byte count in front of 8-byte elements leaves the elements 8-aligned.
// On win32 the header is the host's 8 bytes (data at 8 or 12). Natively the owner is 8 bytes
// wide and aligned, so the header is 16 bytes (data at 16 or 20); the 8-byte rule is the same.
struct HandleHeader {
  uint32 size;
  DSHandle owner;
};

constexpr size_t kHandleHeaderSize = sizeof(HandleHeader);
constexpr size_t kHandleFillerSize = 4;

// The zone record. The block list and the two cached blocks are read without the zone lock
// (atomics); the free-list head is read and written only under it.
struct DSZone {
  std::atomic<MasterPointerBlock*> blocks;
  std::atomic<MasterPointerBlock*> cached[2];
  UPtr* freeHead;
};

static_assert(sizeof(MasterPointerBlock) == sizeof(void*) * (1 + kMasterPointersPerBlock));
static_assert(offsetof(MasterPointerBlock, masters) == sizeof(void*));
static_assert(offsetof(HandleHeader, size) == 0);
static_assert(kHandleHeaderSize % 8 == 0, "data behind a header keeps the block's 8-byte alignment");
static_assert(std::atomic<MasterPointerBlock*>::is_always_lock_free);
static_assert(sizeof(std::atomic<MasterPointerBlock*>) == sizeof(void*));
// The Windows layout, where pointers are 32 bits wide.
static_assert(sizeof(void*) != 4 || sizeof(MasterPointerBlock) == 40004);
static_assert(sizeof(void*) != 4 || (kHandleHeaderSize == 8 && offsetof(HandleHeader, owner) == 4));
static_assert(sizeof(void*) != 4 || (sizeof(DSZone) == 16 && offsetof(DSZone, cached) == 4 &&
                                     offsetof(DSZone, freeHead) == 12));
// The native layout: the same design at 64-bit width.
static_assert(sizeof(void*) != 8 || (sizeof(MasterPointerBlock) == 80008 && kHandleHeaderSize == 16 &&
                                     offsetof(HandleHeader, owner) == 8));

// Master pointers are read by the lock-free handle check while free lists change, so the
// manager's own accesses to them are atomic.
constexpr uintptr_t kFreeBit = 1;

inline UPtr LoadMaster(UPtr* mp) { return std::atomic_ref<UPtr>(*mp).load(std::memory_order_acquire); }
inline void StoreMaster(UPtr* mp, UPtr value) {
  std::atomic_ref<UPtr>(*mp).store(value, std::memory_order_release);
}
// The content of a free master pointer whose successor on its free list is next.
inline UPtr FreeLink(UPtr* next) {
  return reinterpret_cast<UPtr>(reinterpret_cast<uintptr_t>(next) | kFreeBit);
}
// The successor of a free master pointer (nullptr for the last one).
inline UPtr* NextFree(UPtr* mp) {
  return reinterpret_cast<UPtr*>(reinterpret_cast<uintptr_t>(LoadMaster(mp)) & ~kFreeBit);
}

// The offset of the data from the start of a handle block of the given data size.
constexpr size_t HandleDataOffset(uint64 size) {
  return kHandleHeaderSize + (size % 8 == 4 ? kHandleFillerSize : 0);
}

// Zone set-up and tear-down behind MemoryManagerService and TrackedMallocFreeService.
MgErr StartZone();
void StopZone();
void StartTrackedAllocation();
void StopTrackedAllocation();

}  // namespace dk::memory
