// Cookie jars: pages of fixed-size slots, a free list threaded through them, and tagged cookies.
#undef DK_UNIT
#define DK_UNIT "MCJar"

#include "cookies/cookies.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "diagnostics/debugstream.h"
#include "memory/memory.h"
#include "threads/thmutexrec.h"

// The fields that readers look at without the jar's lock are atomics of the plain field's
// size, so the records keep their layout.
static_assert(std::atomic<uint32>::is_always_lock_free && sizeof(std::atomic<uint32>) == 4);
static_assert(std::atomic<int32>::is_always_lock_free && sizeof(std::atomic<int32>) == 4);
static_assert(std::atomic<UPtr>::is_always_lock_free && sizeof(std::atomic<UPtr>) == sizeof(UPtr));
static_assert(std::atomic_ref<uint32>::is_always_lock_free &&
              std::atomic_ref<uint32>::required_alignment == alignof(uint32));

// The jar's header: the data of its handle.
struct MCJarRec {
  ThMutex lock;                  // "JarRights"
  uint32 tag;                    // the tag of the next cookie, 1 to 4095
  std::atomic<int32> pageCount;  // pages allocated; raised after the page is published
  uint32 infoSize;               // bytes of record per cookie
  uint32 slotSize;               // slot header and record, rounded up to the slot alignment
  uint32 freeHead;               // index of the first free slot; 2^20 when the jar is full
  int32 liveCount;
  std::atomic<UPtr>* pageTable;  // 1024 page addresses, nullptr for pages not allocated
  uint32 perCookieLocks;
};

namespace {

// A slot of a page; the cookie's record follows the header.
struct CookieSlot {
  std::atomic<uint32> tag;  // the cookie's tag while in use, 0 while free
  std::atomic<int32> link;  // -1 while in use; while free, the index of the next free slot
  uint32 lockPresent;
  ThMutex lock;
};

static_assert(std::is_standard_layout_v<MCJarRec> && std::is_standard_layout_v<CookieSlot>);
static_assert(sizeof(void*) != 4 ||
              (sizeof(MCJarRec) == 36 && offsetof(MCJarRec, lock) == 0 &&
               offsetof(MCJarRec, tag) == 4 && offsetof(MCJarRec, pageCount) == 8 &&
               offsetof(MCJarRec, infoSize) == 12 && offsetof(MCJarRec, slotSize) == 16 &&
               offsetof(MCJarRec, freeHead) == 20 && offsetof(MCJarRec, liveCount) == 24 &&
               offsetof(MCJarRec, pageTable) == 28 && offsetof(MCJarRec, perCookieLocks) == 32));
static_assert(sizeof(void*) != 4 ||
              (sizeof(CookieSlot) == 16 && offsetof(CookieSlot, tag) == 0 &&
               offsetof(CookieSlot, link) == 4 && offsetof(CookieSlot, lockPresent) == 8 &&
               offsetof(CookieSlot, lock) == 12));

constexpr uint32 kTagShift = 20;
constexpr uint32 kPageShift = 10;
constexpr uint32 kSlotsPerPage = 1024;
constexpr uint32 kMaxPages = 1024;
constexpr uint32 kSlotMask = kSlotsPerPage - 1;
constexpr uint32 kIndexMask = (1u << kTagShift) - 1;
constexpr uint32 kFullJar = kSlotsPerPage * kMaxPages;
constexpr uint32 kTagMask = 0xFFF;
constexpr uint32 kRecordWord = sizeof(uint32);

constexpr JarSystemCalls kDefaultCalls = {
    .newHandleClr = &DSNewHClr,
    .disposeHandle = &DSDisposeHandle,
    .resizeOrNewHandle = &DSResizeOrNewHandle,
    .newPtrClr = &DSNewPClr,
    .disposePtr = &DSDisposePtr,
    .createLock = &ThMutexCreate,
    .destroyLock = &ThMutexDestroy,
};
constinit JarSystemCalls gCalls = kDefaultCalls;

MCJarRec* JarRecord(MCJar jar) {
  return std::launder(reinterpret_cast<MCJarRec*>(*reinterpret_cast<DSHandle>(jar)));
}

// 0 when a page of 1024 such slots would not fit in 32 bits.
uint32 SlotSizeFor(uint32 infoSize) {
  constexpr uint64 kAlign = alignof(CookieSlot);
  const uint64 size = (sizeof(CookieSlot) + uint64{infoSize} + kAlign - 1) & ~(kAlign - 1);
  return size * kSlotsPerPage > UINT32_MAX ? 0 : static_cast<uint32>(size);
}

uint32 NextTag(uint32 tag) {
  ++tag;
  return (tag & kTagMask) == 0 ? 1 : tag;
}

CookieSlot* SlotAt(const MCJarRec& rec, UPtr page, uint32 slot) {
  return std::launder(reinterpret_cast<CookieSlot*>(page + size_t{slot} * rec.slotSize));
}

UPtr RecordOf(CookieSlot* slot) { return reinterpret_cast<UPtr>(slot) + sizeof(CookieSlot); }

std::atomic_ref<uint32> RecordWord(CookieSlot* slot) {
  return std::atomic_ref<uint32>(*reinterpret_cast<uint32*>(RecordOf(slot)));
}

// The slot of a live cookie, or nullptr. Lock-free: the page count is raised only after its
// page is published, and a slot's tag is stored last when it is taken.
CookieSlot* LiveSlot(const MCJarRec& rec, MCCookie cookie) {
  const uint32 tag = cookie >> kTagShift;
  const uint32 page = (cookie >> kPageShift) & (kMaxPages - 1);
  if (tag == 0 || static_cast<int32>(page) >= rec.pageCount.load(std::memory_order_acquire)) {
    return nullptr;
  }
  CookieSlot* slot =
      SlotAt(rec, rec.pageTable[page].load(std::memory_order_acquire), cookie & kSlotMask);
  if (slot->link.load(std::memory_order_acquire) >= 0) return nullptr;
  if (slot->tag.load(std::memory_order_acquire) != tag) return nullptr;
  return slot;
}

// Four-byte records are read without the lock by MCGetCookieInfo, so they are written
// atomically, with release: a reader that sees the new value also sees the tag change made
// before it, and its second check fails.
void StoreRecord(const MCJarRec& rec, CookieSlot* slot, const void* info) {
  if (rec.infoSize == kRecordWord) {
    uint32 value = 0;
    if (info) std::memcpy(&value, info, kRecordWord);
    RecordWord(slot).store(value, std::memory_order_release);
  } else if (info) {
    std::memcpy(RecordOf(slot), info, rec.infoSize);
  } else {
    std::memset(RecordOf(slot), 0, rec.infoSize);
  }
}

void LoadRecord(const MCJarRec& rec, CookieSlot* slot, void* info) {
  if (rec.infoSize == kRecordWord) {
    const uint32 value = RecordWord(slot).load(std::memory_order_acquire);
    std::memcpy(info, &value, kRecordWord);
  } else {
    std::memcpy(info, RecordOf(slot), rec.infoSize);
  }
}

// Allocates page `page`, threads its free list on into the next page, and publishes it.
bool AddPage(MCJarRec& rec, uint32 page) {
  const UPtr block = gCalls.newPtrClr(rec.slotSize * kSlotsPerPage);
  if (!block) return false;
  const uint32 first = page * kSlotsPerPage;
  for (uint32 s = 0; s < kSlotsPerPage; ++s) {
    new (block + size_t{s} * rec.slotSize)
        CookieSlot{{0}, {static_cast<int32>(first + s + 1)}, 0, nullptr};
  }
  rec.pageTable[page].store(block, std::memory_order_release);
  rec.pageCount.store(static_cast<int32>(page + 1), std::memory_order_release);
  return true;
}

// Frees what a jar holds, complete or not; the locks of live cookies are the caller's.
void FreeJar(MCJar jar) {
  MCJarRec& rec = *JarRecord(jar);
  if (rec.pageTable) {
    const int32 pages = rec.pageCount.load(std::memory_order_relaxed);
    for (int32 p = 0; p < pages; ++p)
      gCalls.disposePtr(rec.pageTable[p].load(std::memory_order_relaxed));
    gCalls.disposePtr(rec.pageTable);
  }
  if (rec.lock) gCalls.destroyLock(rec.lock);
  gCalls.disposeHandle(reinterpret_cast<DSHandle>(jar));
}

struct JarDisposer {
  void operator()(MCJarRec** jar) const { FreeJar(jar); }
};

// A per-cookie lock while the cookie is being made; destroyed unless handed to its slot.
struct CookieLockDisposer {
  void operator()(ThMutexRec* lock) const { gCalls.destroyLock(lock); }
};
using OwnedCookieLock = std::unique_ptr<ThMutexRec, CookieLockDisposer>;

}  // namespace

const JarSystemCalls& DefaultJarSystemCalls() { return kDefaultCalls; }

const JarSystemCalls& ActiveJarSystemCalls() { return gCalls; }

JarSystemCalls SetJarSystemCalls(const JarSystemCalls& calls) {
  const JarSystemCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

MCJar MCNewJar(uint32 infoSize, uint32 perCookieLocks) {
  const uint32 slotSize = SlotSizeFor(infoSize);
  if (slotSize == 0) return nullptr;
  const DSHandle header = gCalls.newHandleClr(sizeof(MCJarRec));
  if (!header) return nullptr;
  std::unique_ptr<MCJarRec*, JarDisposer> jar(reinterpret_cast<MCJar>(header));
  MCJarRec& rec = *new (*header) MCJarRec{};
  rec.tag = 1;
  rec.infoSize = infoSize;
  rec.slotSize = slotSize;
  rec.perCookieLocks = perCookieLocks;

  // Every operation that changes the jar relies on this lock, so a jar without it is refused.
  ThMutex lock = nullptr;
  if (gCalls.createLock(&lock, "JarRights") != kNoErr || !lock) return nullptr;
  rec.lock = lock;

  const UPtr table = gCalls.newPtrClr(kMaxPages * sizeof(std::atomic<UPtr>));
  if (!table) return nullptr;
  for (uint32 p = 0; p < kMaxPages; ++p)
    new (table + p * sizeof(std::atomic<UPtr>)) std::atomic<UPtr>(nullptr);
  rec.pageTable = std::launder(reinterpret_cast<std::atomic<UPtr>*>(table));

  if (!AddPage(rec, 0)) return nullptr;
  return jar.release();
}

MCJar MCNewBigJar(uint32 infoSize) { return MCNewJar(infoSize, 0); }

MCCookie MCNewCookie(MCJar jar, const void* info) {
  if (!jar) return 0;
  MCJarRec& rec = *JarRecord(jar);
  dk::threads::CoreLock hold(rec.lock);
  const uint32 index = rec.freeHead;
  if (index >= kFullJar) return 0;

  OwnedCookieLock cookieLock;
  if (rec.perCookieLocks) {
    ThMutex made = nullptr;
    if (gCalls.createLock(&made, nullptr) != kNoErr || !made) return 0;
    cookieLock.reset(made);
  }
  const uint32 page = index >> kPageShift;
  if (static_cast<int32>(page) >= rec.pageCount.load(std::memory_order_relaxed) &&
      !AddPage(rec, page)) {
    return 0;
  }

  CookieSlot* slot =
      SlotAt(rec, rec.pageTable[page].load(std::memory_order_relaxed), index & kSlotMask);
  const uint32 tag = rec.tag;
  rec.tag = NextTag(tag);
  rec.freeHead = static_cast<uint32>(slot->link.load(std::memory_order_relaxed));
  StoreRecord(rec, slot, info);
  slot->lockPresent = cookieLock ? 1 : 0;
  slot->lock = cookieLock.release();
  slot->link.store(-1, std::memory_order_relaxed);
  slot->tag.store(tag, std::memory_order_release);
  ++rec.liveCount;
  return tag << kTagShift | index;
}

MgErr MCDisposeCookie(MCJar jar, MCCookie cookie, void* info) {
  if (!jar) return kArgErr;
  MCJarRec& rec = *JarRecord(jar);
  dk::threads::CoreLock hold(rec.lock);
  CookieSlot* slot = LiveSlot(rec, cookie);
  if (!slot) return kArgErr;
  if (info) LoadRecord(rec, slot, info);
  slot->tag.store(0, std::memory_order_relaxed);
  slot->link.store(static_cast<int32>(rec.freeHead), std::memory_order_relaxed);
  StoreRecord(rec, slot, nullptr);
  rec.freeHead = cookie & kIndexMask;
  --rec.liveCount;
  OwnedCookieLock cookieLock(slot->lock);
  slot->lock = nullptr;
  slot->lockPresent = 0;
  return kNoErr;
}

MgErr MCDisposeJar(MCJar jar) {
  if (!jar) return kNoErr;
  MCJarRec& rec = *JarRecord(jar);
  if (rec.liveCount != 0) {
    DK_DEBUG(kDbgSevTrace) << "Disposing jar with " << rec.liveCount << " cookies remaining";
  }
  if (rec.perCookieLocks) {
    const int32 pages = rec.pageCount.load(std::memory_order_relaxed);
    for (int32 p = 0; p < pages; ++p) {
      const UPtr block = rec.pageTable[p].load(std::memory_order_relaxed);
      for (uint32 s = 0; s < kSlotsPerPage; ++s) {
        CookieSlot* slot = SlotAt(rec, block, s);
        if (slot->link.load(std::memory_order_relaxed) < 0 && slot->lock)
          gCalls.destroyLock(slot->lock);
      }
    }
  }
  FreeJar(jar);
  return kNoErr;
}

int32 MCCookieToIndex(MCJar jar, MCCookie cookie) {
  if (!jar || !LiveSlot(*JarRecord(jar), cookie)) return -1;
  return static_cast<int32>(cookie & kIndexMask);
}

int32 MCIsACookie(MCJar jar, MCCookie cookie) { return MCCookieToIndex(jar, cookie) >= 0; }

MgErr MCGetCookieInfoPtr(MCJar jar, MCCookie cookie, UPtr* info) {
  CookieSlot* slot = jar ? LiveSlot(*JarRecord(jar), cookie) : nullptr;
  if (info) *info = slot ? RecordOf(slot) : nullptr;
  return slot ? kNoErr : kArgErr;
}

MgErr MCGetCookieInfo(MCJar jar, MCCookie cookie, void* info) {
  if (!jar || !info) return kArgErr;
  MCJarRec& rec = *JarRecord(jar);
  if (rec.infoSize == kRecordWord) {
    CookieSlot* slot = LiveSlot(rec, cookie);
    if (!slot) return kArgErr;
    LoadRecord(rec, slot, info);
    // The acquire load above orders this check after the read: a record replaced meanwhile
    // shows here as a changed tag.
    if (LiveSlot(rec, cookie) != slot) {
      std::memset(info, 0, kRecordWord);
      return kArgErr;
    }
    return kNoErr;
  }
  dk::threads::CoreLock hold(rec.lock);
  CookieSlot* slot = LiveSlot(rec, cookie);
  if (!slot) return kArgErr;
  LoadRecord(rec, slot, info);
  return kNoErr;
}

MgErr MCGetCookieCount(MCJar jar, int32* count) {
  if (!jar || !count) return kArgErr;
  MCJarRec& rec = *JarRecord(jar);
  dk::threads::CoreLock hold(rec.lock);
  *count = rec.liveCount;
  return kNoErr;
}

MgErr MCGetCookieLock(MCJar jar, MCCookie cookie, ThMutex* lock) {
  if (!jar || !lock) return kArgErr;
  MCJarRec& rec = *JarRecord(jar);
  dk::threads::CoreLock hold(rec.lock);
  CookieSlot* slot = LiveSlot(rec, cookie);
  *lock = slot ? slot->lock : nullptr;
  return slot ? kNoErr : kArgErr;
}

MgErr MCGetCookieList(MCJar jar, DSHandle* list) {
  if (!jar || !list) return kArgErr;
  MCJarRec& rec = *JarRecord(jar);
  dk::threads::CoreLock hold(rec.lock);
  const int32 count = rec.liveCount;
  const MgErr err =
      gCalls.resizeOrNewHandle(list, sizeof(int32) + sizeof(MCCookie) * static_cast<uint32>(count));
  if (err != kNoErr) return err;
  UPtr out = **list;
  std::memcpy(out, &count, sizeof count);
  out += sizeof count;
  int32 listed = 0;
  const int32 pages = rec.pageCount.load(std::memory_order_relaxed);
  for (int32 p = 0; p < pages && listed < count; ++p) {
    const UPtr block = rec.pageTable[p].load(std::memory_order_relaxed);
    for (uint32 s = 0; s < kSlotsPerPage && listed < count; ++s) {
      CookieSlot* slot = SlotAt(rec, block, s);
      if (slot->link.load(std::memory_order_relaxed) >= 0) continue;
      const MCCookie cookie = slot->tag.load(std::memory_order_relaxed) << kTagShift |
                              static_cast<uint32>(p) << kPageShift | s;
      std::memcpy(out, &cookie, sizeof cookie);
      out += sizeof cookie;
      ++listed;
    }
  }
  return kNoErr;
}
