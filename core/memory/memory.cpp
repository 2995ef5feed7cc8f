// The data zone: handles through master pointers, pointer blocks, the byte routines, the
// handle holder, and the zone's start and stop.
#include "memory/memory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "diagnostics/alloctracker.h"
#include "diagnostics/debugstream.h"
#include "memory/datazone.h"
#include "memory/heap.h"
#include "memory/masterpointercache.h"
#include "memory/memory_testing.h"
#include "diagnostics/leakinfo.h"
#include "threads/thmutexrec.h"

#undef DK_UNIT
#define DK_UNIT "memory"

namespace {

using namespace dk::memory;

constinit std::atomic<DSZone*> gZone{nullptr};
// Chooses which cached block a walk of the block list replaces.
constinit std::atomic<uint32> gLookupCounter{0};
// Created at Start after the zone's first blocks; until then the zone runs unlocked.
constinit ThMutex gZoneMutex = nullptr;
constinit std::atomic<AllocTracker*> gHandleTracker{nullptr};
constinit std::atomic<AllocTracker*> gPointerTracker{nullptr};

// The master-pointer blocks by address, so that the handle check finds a handle's block in
// constant time however many blocks the zone has: an open-addressing table (linear probing,
// at most half full) from each granule of the address space that a block overlaps to the
// block. A granule is at least as large as a block, so a block overlaps one or two. Entries
// are added under the zone lock as blocks are, and read without it: a slot is published by
// storing its block last. A table that fills up is replaced by a copy twice its size; the
// old one stays readable for lookups under way and is freed with the zone. The tables come
// from the C heap directly: they are the zone's bookkeeping, not requests of its callers.
constexpr int kGranuleShift = std::bit_width(sizeof(MasterPointerBlock) - 1);
constexpr size_t kFirstIndexSlots = 16;

struct BlockIndex {
  struct Slot {
    std::atomic<uintptr_t> granule;
    std::atomic<MasterPointerBlock*> block;  // nullptr: empty
  };
  size_t mask;  // slot count - 1, the count a power of two
  size_t used;
  int shift;  // 64 - the bits of the slot count: a granule's first slot is its hash's top bits
  BlockIndex* older;
  Slot* slots;  // right behind the record
};

constinit std::atomic<BlockIndex*> gBlockIndex{nullptr};
// Set when a block could not be entered: a lookup that misses the index walks the block list.
constinit std::atomic<bool> gBlockIndexIncomplete{false};

// The tracker when it records anything, else nullptr.
AllocTracker* ActiveTracker(const std::atomic<AllocTracker*>& cell) {
  AllocTracker* tracker = cell.load(std::memory_order_acquire);
  return tracker && tracker->Active() ? tracker : nullptr;
}

void IgnoreMemoryFull(uint32) {}
constinit std::atomic<MemoryFullProc> gMemoryFullProc{&IgnoreMemoryFull};

void CallMemoryFull(uint64 bytes) {
  gMemoryFullProc.load(std::memory_order_acquire)(static_cast<uint32>(std::min<uint64>(bytes, UINT32_MAX)));
}

void ReportMemoryError(MgErr err, const char* operation) {
  DK_DEBUG(kDbgSevTrace) << "Memory error " << err << " in " << operation;
}

void ReportAllocationFailure(const char* operation) {
  DK_DEBUG(kDbgSevTrace) << "memory.cpp: " << operation << " failed";
}

// Not a handle where that is fatal: severity 4 with an empty text.
void ReportNotAHandle() { DK_DEBUG(kDbgSevFatal) << ""; }

uintptr_t Bits(const void* p) { return reinterpret_cast<uintptr_t>(p); }

HandleHeader* BlockOfData(UPtr data) {
  return reinterpret_cast<HandleHeader*>((Bits(data) - kHandleHeaderSize) & ~uintptr_t{7});
}

size_t IndexHome(const BlockIndex* index, uintptr_t granule) {
  return static_cast<size_t>((uint64{granule} * 0x9E3779B97F4A7C15u) >> index->shift);
}

// Enters one granule of a block; the index has room.
void IndexPut(BlockIndex* index, uintptr_t granule, MasterPointerBlock* block) {
  size_t i = IndexHome(index, granule);
  while (index->slots[i].block.load(std::memory_order_relaxed)) i = (i + 1) & index->mask;
  index->slots[i].granule.store(granule, std::memory_order_relaxed);
  index->slots[i].block.store(block, std::memory_order_release);
  ++index->used;
}

BlockIndex* NewBlockIndex(size_t count) {
  void* memory = std::malloc(sizeof(BlockIndex) + count * sizeof(BlockIndex::Slot));
  if (!memory) return nullptr;
  auto* index = new (memory) BlockIndex{count - 1, 0, 64 - std::countr_zero(count), nullptr, nullptr};
  index->slots = reinterpret_cast<BlockIndex::Slot*>(index + 1);
  for (size_t i = 0; i < count; ++i) new (&index->slots[i]) BlockIndex::Slot{};
  return index;
}

// Enters a new block under each granule it overlaps, growing the index first when it would
// be more than half full; called under the zone lock (or before the zone is published).
void IndexBlock(MasterPointerBlock* block) {
  const uintptr_t first = Bits(block) >> kGranuleShift;
  const uintptr_t last = (Bits(block) + sizeof(MasterPointerBlock) - 1) >> kGranuleShift;
  BlockIndex* index = gBlockIndex.load(std::memory_order_relaxed);
  if (!index || 2 * (index->used + 2) > index->mask + 1) {
    BlockIndex* bigger = NewBlockIndex(index ? 2 * (index->mask + 1) : kFirstIndexSlots);
    if (!bigger) {
      gBlockIndexIncomplete.store(true, std::memory_order_release);
      return;
    }
    for (size_t i = 0; index && i <= index->mask; ++i) {
      if (MasterPointerBlock* entered = index->slots[i].block.load(std::memory_order_relaxed))
        IndexPut(bigger, index->slots[i].granule.load(std::memory_order_relaxed), entered);
    }
    bigger->older = index;
    gBlockIndex.store(bigger, std::memory_order_release);
    index = bigger;
  }
  for (uintptr_t granule = first; granule <= last; ++granule) IndexPut(index, granule, block);
}

void FreeBlockIndex() {
  for (BlockIndex* index = gBlockIndex.exchange(nullptr, std::memory_order_acq_rel); index;)
    std::free(std::exchange(index, index->older));
  gBlockIndexIncomplete.store(false, std::memory_order_release);
}

// Adds a block of master pointers in front of the free list; called under the zone lock.
MgErr AddMasterPointerBlock(DSZone* zone) {
  auto* block = static_cast<MasterPointerBlock*>(HeapAllocate(sizeof(MasterPointerBlock)));
  if (!block) {
    CallMemoryFull(sizeof(MasterPointerBlock));
    return kMemFullErr;
  }
  for (uint32 i = 0; i + 1 < kMasterPointersPerBlock; ++i)
    block->masters[i] = FreeLink(&block->masters[i + 1]);
  block->masters[kMasterPointersPerBlock - 1] = FreeLink(zone->freeHead);
  zone->freeHead = &block->masters[0];
  block->next = zone->blocks.load(std::memory_order_relaxed);
  IndexBlock(block);
  zone->blocks.store(block, std::memory_order_release);
  return kNoErr;
}

}  // namespace

namespace dk::memory {

DSZone* CurrentZone() { return gZone.load(std::memory_order_acquire); }

UPtr* TakeFromZone(DSZone* zone) {
  dk::threads::CoreLock lock(gZoneMutex);
  if (!zone->freeHead && AddMasterPointerBlock(zone) != kNoErr) return nullptr;
  UPtr* mp = zone->freeHead;
  zone->freeHead = NextFree(mp);
  StoreMaster(mp, nullptr);
  return mp;
}

int32 TakeChainFromZone(DSZone* zone, int32 most, UPtr** first, UPtr** last) {
  dk::threads::CoreLock lock(gZoneMutex);
  if (!zone->freeHead && AddMasterPointerBlock(zone) != kNoErr) return 0;
  *first = zone->freeHead;
  int32 n = 1;
  UPtr* end = *first;
  for (UPtr* next; n < most && (next = NextFree(end)) != nullptr; ++n) end = next;
  zone->freeHead = NextFree(end);
  *last = end;
  return n;
}

void GiveBack(DSZone* zone, UPtr* first, UPtr* last) {
  dk::threads::CoreLock lock(gZoneMutex);
  StoreMaster(last, FreeLink(zone->freeHead));
  zone->freeHead = first;
}

}  // namespace dk::memory

namespace {

bool BlockHolds(const MasterPointerBlock* block, const void* address) {
  return Bits(address) - Bits(block->masters) < sizeof block->masters;
}

// The indexed block that holds the address, or nullptr.
MasterPointerBlock* IndexedBlock(const void* address) {
  const BlockIndex* index = gBlockIndex.load(std::memory_order_acquire);
  if (!index) return nullptr;
  const uintptr_t granule = Bits(address) >> kGranuleShift;
  for (size_t i = IndexHome(index, granule);; i = (i + 1) & index->mask) {
    MasterPointerBlock* block = index->slots[i].block.load(std::memory_order_acquire);
    if (!block) return nullptr;
    if (index->slots[i].granule.load(std::memory_order_relaxed) == granule && BlockHolds(block, address))
      return block;
  }
}

// The block that holds the address when neither cached block does: from the index, or when
// the index lacks blocks, from a walk of the block list from its newest block. The block
// found replaces a cached entry.
[[gnu::noinline]] MasterPointerBlock* LookUpBlock(DSZone* zone, const void* address) {
  MasterPointerBlock* found = IndexedBlock(address);
  if (!found && gBlockIndexIncomplete.load(std::memory_order_acquire)) {
    for (MasterPointerBlock* block = zone->blocks.load(std::memory_order_acquire); block && !found;
         block = block->next) {
      if (BlockHolds(block, address)) found = block;
    }
  }
  if (found) {
    uint32 slot = gLookupCounter.fetch_add(1, std::memory_order_relaxed) % 2;
    zone->cached[slot].store(found, std::memory_order_release);
  }
  return found;
}

inline MasterPointerBlock* FindBlock(DSZone* zone, const void* address) {
  for (auto& entry : zone->cached) {
    MasterPointerBlock* block = entry.load(std::memory_order_acquire);
    if (block && BlockHolds(block, address)) return block;
  }
  return LookUpBlock(zone, address);
}

// The handle check: a master pointer of the zone (on a master-pointer boundary) that is in use,
// whose data block names it as its owner.
inline bool IsHandleInUse(DSHandle h) {
  DSZone* zone = gZone.load(std::memory_order_acquire);
  if (!zone || !h) return false;
  MasterPointerBlock* block = FindBlock(zone, h);
  if (!block || (Bits(h) - Bits(block->masters)) % sizeof(UPtr) != 0) return false;
  UPtr data = LoadMaster(h);
  if (!data || (Bits(data) & kFreeBit)) return false;
  return BlockOfData(data)->owner == h;
}

// Gives the master pointer a data block of the given size (uninitialised data); on failure
// the memory-full procedure has been told the block's byte count. A size whose block does
// not fit in 32 bits fails like a memory shortage.
bool AttachDataBlock(UPtr* mp, uint32 size) {
  const size_t offset = HandleDataOffset(size);
  const uint64 total = uint64{size} + offset;
  if (total > UINT32_MAX) return false;
  auto* block = static_cast<HandleHeader*>(HeapAllocate(static_cast<size_t>(total)));
  if (!block) {
    CallMemoryFull(total);
    return false;
  }
  PrepareIfLarge(block, static_cast<size_t>(total));
  block->size = size;
  block->owner = mp;
  StoreMaster(mp, reinterpret_cast<UPtr>(block) + offset);
  return true;
}

// Frees a handle's data block and gives its master pointer back to the free list.
void ReleaseHandle(DSZone* zone, DSHandle h) {
  HandleHeader* block = BlockOfData(LoadMaster(h));
  ReturnMasterPointer(zone, h);
  HeapFree(block);
}

DSHandle NewHandle(uint32 size, bool clear, const char* operation) {
  DSZone* zone = gZone.load(std::memory_order_acquire);
  UPtr* mp = zone ? TakeMasterPointer(zone) : nullptr;
  if (mp && !AttachDataBlock(mp, size)) {
    ReturnMasterPointer(zone, mp);
    mp = nullptr;
  }
  if (!mp) {
    CallMemoryFull(size);
    ReportAllocationFailure(operation);
    return nullptr;
  }
  if (clear && size) std::memset(*mp, 0, size);
  if (AllocTracker* tracker = ActiveTracker(gHandleTracker)) tracker->Record(mp, size, __FILE__, __LINE__);
  return mp;
}

UPtr NewPointer(uint32 size, bool clear, const char* operation) {
  auto* p = static_cast<UPtr>(HeapAllocate(std::max<size_t>(size, 1)));
  if (!p) {
    CallMemoryFull(size);
    ReportAllocationFailure(operation);
    return nullptr;
  }
  if (clear && size) std::memset(p, 0, size);
  if (AllocTracker* tracker = ActiveTracker(gPointerTracker)) tracker->Record(p, size, __FILE__, __LINE__);
  return p;
}

// Resizes the block of a handle that passed the check; 0 or 2.
MgErr ResizeDataBlock(DSHandle h, uint32 size) {
  HandleHeader* block = BlockOfData(LoadMaster(h));
  if (size == block->size) return kNoErr;
  const size_t offset = static_cast<size_t>(LoadMaster(h) - reinterpret_cast<UPtr>(block));
  const uint64 total = uint64{size} + offset;
  if (total > UINT32_MAX) {
    CallMemoryFull(size);
    return kMemFullErr;
  }
  auto* moved = static_cast<HandleHeader*>(HeapReallocate(block, static_cast<size_t>(total)));
  if (!moved) {
    CallMemoryFull(total);
    return kMemFullErr;
  }
  if (size > moved->size) PrepareIfLarge(moved, static_cast<size_t>(total));
  moved->size = size;
  StoreMaster(h, reinterpret_cast<UPtr>(moved) + offset);
  return kNoErr;
}

}  // namespace

extern "C" {

DSHandle DSNewHandle(uint32 size) { return NewHandle(size, false, "DSNewHandle"); }

DSHandle DSNewHClr(uint32 size) { return NewHandle(size, true, "DSNewHClr"); }

// Takes no lock. A handle is used by one thread at a time: checking a handle that another
// thread is resizing or disposing reads its data block's header unlocked, and that block may
// be freed meanwhile.
MgErr DSCheckHandle(DSHandle h) { return IsHandleInUse(h) ? kNoErr : kNotAHandleErr; }

uint32 DSHandleByteSize(DSHandle h) {
  if (!IsHandleInUse(h)) {
    ReportNotAHandle();
    return 0;
  }
  return BlockOfData(LoadMaster(h))->size;
}

MgErr DSSetHandleSize(DSHandle h, uint32 size) {
  if (!IsHandleInUse(h)) {
    ReportNotAHandle();
    return kNotAHandleErr;
  }
  DSZone* zone = gZone.load(std::memory_order_acquire);
  const uint32 current = BlockOfData(LoadMaster(h))->size;
  if (size == current) return kNoErr;

  // Every change of size moves the data, so that code holding a stale data address fails
  // early: the data goes into a temporary handle whose block is resized, the old area is
  // filled with 0xDD, and the two handles trade blocks. The caller's data is never lost: on
  // failure its handle still ends up with the copy at the old size.
  DSHandle working = h;
  UPtr* temp = TakeMasterPointer(zone);
  if (temp && !AttachDataBlock(temp, current)) {
    ReturnMasterPointer(zone, temp);
    temp = nullptr;
  }
  if (temp) {
    std::memcpy(LoadMaster(temp), LoadMaster(h), current);
    std::memset(LoadMaster(h), 0xDD, current);
    working = temp;
  } else {
    DK_DEBUG(kDbgSevTrace) << "not able to stress BHandles";
  }

  const MgErr err = ResizeDataBlock(working, size);

  if (temp) {
    UPtr ours = LoadMaster(temp);
    StoreMaster(temp, LoadMaster(h));
    StoreMaster(h, ours);
    BlockOfData(LoadMaster(h))->owner = h;
    BlockOfData(LoadMaster(temp))->owner = temp;
    ReleaseHandle(zone, temp);
  }
  if (err != kNoErr) ReportMemoryError(err, "DSSetHandleSize");
  return err;
}

MgErr DSDisposeHandle(DSHandle h) {
  if (!h) return kNoErr;
  if (AllocTracker* tracker = ActiveTracker(gHandleTracker)) tracker->Forget(h);
  if (!IsHandleInUse(h)) {
    ReportMemoryError(kNotAHandleErr, "DSDisposeHandle");
    return kNotAHandleErr;
  }
  ReleaseHandle(gZone.load(std::memory_order_acquire), h);
  return kNoErr;
}

MgErr DSResizeOrNewHandle(DSHandle* h, uint32 size) {
  if (!h) return kArgErr;
  if (*h) return DSSetHandleSize(*h, size);
  *h = DSNewHandle(size);
  return *h ? kNoErr : kMemFullErr;
}

MgErr DSCopyIntoHandle(DSHandle* dst, DSHandle src) {
  if (!dst) return kArgErr;
  if (!src) {
    if (*dst) DSDisposeHandle(*dst);
    *dst = nullptr;
    return kNoErr;
  }
  if (src == *dst) {
    DK_DEBUG(kDbgSevWarn) << "Should call DSHandToHand. This is a no-op";
    return kNoErr;
  }
  const uint32 size = DSHandleByteSize(src);
  if (*dst) {
    if (MgErr err = DSSetHandleSize(*dst, size)) return err;
  } else if (!(*dst = DSNewHandle(size))) {
    return kMemFullErr;
  }
  MoveBlock(*src, **dst, size);
  return kNoErr;
}

UPtr DSNewPtr(uint32 size) { return NewPointer(size, false, "DSNewPtr"); }

UPtr DSNewPClr(uint32 size) { return NewPointer(size, true, "DSNewPClr"); }

MgErr DSDisposePtr(void* p) {
  if (!p) return kArgErr;
  if (AllocTracker* tracker = ActiveTracker(gPointerTracker)) tracker->Forget(p);
  HeapFree(p);
  return kNoErr;
}

void MoveBlock(const void* src, void* dst, size_t count) {
  if (count && src != dst) std::memmove(dst, src, count);
}

void ClearBlock(void* p, size_t count) {
  if (count) std::memset(p, 0, count);
}

int32 CompareBlock(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8*>(a);
  const auto* y = static_cast<const uint8*>(b);
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return int32{x[i]} - int32{y[i]};
  return 0;
}

int32 MinInt32(int32 a, int32 b) { return a < b ? a : b; }

int32 MaxInt32(int32 a, int32 b) { return a > b ? a : b; }

void SetMemoryFullProc(MemoryFullProc proc) {
  gMemoryFullProc.store(proc ? proc : &IgnoreMemoryFull, std::memory_order_release);
}

}  // extern "C"

DSHandleHolder::~DSHandleHolder() {
  if (h_) DSDisposeHandle(h_);
}

DSHandle DSHandleHolder::Release() { return std::exchange(h_, nullptr); }

MgErr DSHandleHolder::SetSize(uint32 size) {
  if (size == 0) {
    if (h_) DSDisposeHandle(std::exchange(h_, nullptr));
    return kNoErr;
  }
  if (!h_) {
    h_ = DSNewHandle(size);
    return h_ ? kNoErr : kMemFullErr;
  }
  return DSSetHandleSize(h_, size);
}

MgErr DSHandleHolder::Replace(UPtr* position, uint32 oldLen, uint32 newLen) {
  if (oldLen == newLen) return kNoErr;
  const size_t offset = static_cast<size_t>(*position - *h_);
  const uint32 size = DSHandleByteSize(h_);
  const uint32 tail = size - static_cast<uint32>(offset) - oldLen;
  const uint32 newSize = size - oldLen + newLen;
  MgErr err = kNoErr;
  if (newLen > oldLen) {
    if ((err = DSSetHandleSize(h_, newSize)) != kNoErr) return err;
    MoveBlock(*h_ + offset + oldLen, *h_ + offset + newLen, tail);
  } else {
    MoveBlock(*h_ + offset + oldLen, *h_ + offset + newLen, tail);
    err = DSSetHandleSize(h_, newSize);
  }
  *position = *h_ + offset;
  return err;
}

namespace dk::memory {

MgErr StartZone() {
  if (gZone.load(std::memory_order_acquire)) return kNoErr;
  void* record = HeapAllocate(sizeof(DSZone));
  if (!record) return kMemFullErr;
  auto* zone = new (record) DSZone{};
  for (int32 i = 0; i < kInitialMasterPointerBlocks; ++i) AddMasterPointerBlock(zone);
  ThMutexCreate(&gZoneMutex, nullptr);
  DropThreadCaches();
  gZone.store(zone, std::memory_order_release);
  gHandleTracker.store(NewAllocTracker(3), std::memory_order_release);
  gPointerTracker.store(NewAllocTracker(3), std::memory_order_release);
  return kNoErr;
}

void StopZone() {
  if (AllocTracker* tracker = gHandleTracker.load(std::memory_order_acquire))
    DumpLeakInfo(tracker, 0, "Handle Leaks", "dkHandleLeaks.txt");
  if (AllocTracker* tracker = gPointerTracker.load(std::memory_order_acquire))
    DumpLeakInfo(tracker, 0, "Pointer Leaks", "dkPointerLeaks.txt");

  uint32 count = 0, bytes = 0;
  if (DSZone* zone = gZone.load(std::memory_order_acquire)) {
    for (MasterPointerBlock* block = zone->blocks.load(); block; block = block->next) {
      for (UPtr& master : block->masters) {
        DSHandle h = &master;
        if (!IsHandleInUse(h)) continue;
        const uint32 size = DSHandleByteSize(h);
        DK_DEBUG(kDbgSevTrace) << "handle " << DbgFmtPtr(h) << ", size " << size << " still allocated.";
        DSDisposeHandle(h);
        ++count;
        bytes += size;
      }
    }
    gZone.store(nullptr, std::memory_order_release);
    DropThreadCaches();
    for (MasterPointerBlock* block = zone->blocks.load(); block;)
      HeapFree(std::exchange(block, block->next));
    FreeBlockIndex();
    zone->~DSZone();
    HeapFree(zone);
  }
  DK_DEBUG(kDbgSevTrace) << "Recovered " << count << " Handles for " << bytes << " bytes.";

  ThMutexDestroy(std::exchange(gZoneMutex, nullptr));
  DeleteAllocTracker(gHandleTracker.exchange(nullptr));
  DeleteAllocTracker(gPointerTracker.exchange(nullptr));
  SetMemoryFullProc(nullptr);
}

}  // namespace dk::memory

namespace dk::memory::testing {

int32 MasterPointerBlockCount() {
  DSZone* zone = gZone.load(std::memory_order_acquire);
  int32 n = 0;
  for (MasterPointerBlock* block = zone ? zone->blocks.load() : nullptr; block; block = block->next) ++n;
  return n;
}

int32 FreeMasterPointerCount() {
  DSZone* zone = gZone.load(std::memory_order_acquire);
  if (!zone) return 0;
  int32 n = ThreadCachedMasterPointers();
  dk::threads::CoreLock lock(gZoneMutex);
  for (UPtr* mp = zone->freeHead; mp; mp = NextFree(mp)) ++n;
  return n;
}

}  // namespace dk::memory::testing
