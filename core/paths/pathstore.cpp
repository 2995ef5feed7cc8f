// The path element store: element counts, child lookup, slot allocation in blocks, the
// standard roots, garbage collection and shutdown.
//
// Lock order, everywhere: the storage lock, then the tree lock, then the block-index lock.
// A child lookup that must make an element lets go of the tree lock, takes the storage lock
// and then the tree lock again, and searches once more before it makes the child; garbage
// collection holds the storage lock and takes the tree lock inside it. So no thread ever
// waits for the storage lock while it holds the tree lock.
#undef DK_UNIT
#define DK_UNIT "PathStore"

#include "paths/pathstore.h"

#include <algorithm>
#include <map>
#include <new>

#include "diagnostics/alloctracker.h"
#include "diagnostics/debugstream.h"
#include "memory/objectalloc.h"
#include "strings/bytestring.h"
#include "threads/thmutexrec.h"

using dk::threads::CoreLock;

namespace {

// Names of the standard roots, indexed by kind; the kind without a name gets no root from
// StoreStart.
constexpr const char* kRootNames[kPathKindCount] = {"[absolute]", "[relative]", "[unc]", nullptr,
                                                    "[NULL]"};

struct Store {
  // Blocks are linked through next; index holds the same blocks sorted by address for
  // InSomeBlock's binary search.
  PathItemStorage* blocks = nullptr;  // newest first
  std::vector<PathItemStorage*> index;  // sorted by address, under the block-index lock
  // Each root carries one reference held by the store, set through SetStandard.
  PathItemElement* roots[kPathKindCount] = {};
  std::map<std::string, PathItemElement*> named;  // under the storage lock
  ThMutex treeLock = nullptr;
  ThMutex storageLock = nullptr;
  ThMutex indexLock = nullptr;
  // Cleared by every GetStandard; SetStandard warns when roots change after they may have been
  // read.
  std::atomic<bool> rootsUntouched{true};
  std::atomic<AllocTracker*> tracker{nullptr};
  // started and startResult make StoreStart do its work once and give the first result to every
  // later call.
  bool started = false;
  MgErr startResult = kNoErr;
};

Store gStore;

void ReportAddress(int32 severity, const char* label, const void* address) {
  // The address is cut to 32 bits for the "%08x" format.
  DK_DEBUG(severity) << label << DbgFmtNum("%08x", static_cast<int32>(reinterpret_cast<uintptr_t>(address)));
}

bool InSomeBlock(const void* address) {
  CoreLock lock(gStore.indexLock);
  const auto* a = static_cast<const char*>(address);
  // upper_bound finds the first block above the address, so the block before it is the only one
  // that can hold it. With blocks at 1000 and 5000, address 5100 steps back to the block at 5000
  // and is then checked against its element range.
  auto it = std::upper_bound(gStore.index.begin(), gStore.index.end(), a,
                             [](const char* p, PathItemStorage* b) { return p < reinterpret_cast<const char*>(b); });
  if (it == gStore.index.begin()) return false;
  const auto* start = reinterpret_cast<const char*>((*--it)->elements);
  return a >= start && a < start + sizeof(PathItemStorage::elements);
}

PathItemStorage* NewBlock() {
  void* memory = DKAllocObjectNoThrow(sizeof(PathItemStorage));
  if (!memory) return nullptr;
  // The block is built in place in object memory; each failure after this destroys it and frees
  // the memory.
  auto* block = ::new (memory) PathItemStorage;
  {
    CoreLock lock(gStore.indexLock);
    try {
      // The block goes in at its sorted place; if the index cannot grow, the block is undone and
      // NULL returned.
      gStore.index.insert(std::upper_bound(gStore.index.begin(), gStore.index.end(), block), block);
    } catch (const std::bad_alloc&) {
      block->~PathItemStorage();
      DKFreeObject(memory);
      return nullptr;
    }
  }
  // The block list is changed outside the index lock; TakeSlot, its caller, runs under the storage
  // lock.
  block->next = gStore.blocks;
  gStore.blocks = block;
  return block;
}

// Under the tree lock. Removes the element from its parent's children and releases the
// parent, cascading upward.
bool DetachIfUnreferenced(PathItemElement* element) {
  // Only an element with no references and a parent is detached; roots and referenced elements are
  // left and false returned.
  if (element->mReferences.load(std::memory_order_acquire) != 0 || !element->parent) return false;
  PathItemElement* parent = element->parent;
  auto& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), element);
  if (it != siblings.end()) {
    siblings.erase(it);
  } else {
    // A child missing from its parent's list is only reported; the link to the parent is still cut
    // and released.
    DK_DEBUG(kDbgSevNote) << "child name= " << element->name.c_str();
    ReportAddress(kDbgSevNote, "child= ", element);
    DK_DEBUG(kDbgSevNote) << "parent name= " << parent->name.c_str();
    ReportAddress(kDbgSevNote, "parent= ", parent);
    DK_DEBUG(kDbgSevWarn) << "Trying to remove a child, but it didn't exist";
  }
  element->parent = nullptr;
  ElementRelease(parent);
  // Releasing the child's reference may leave the parent unreferenced, so the same check repeats
  // one level up, ending at the root, which has no parent.
  DetachIfUnreferenced(parent);
  return true;
}

// Under the tree lock: the bytes the flush reclaimed.
uint32 Flush(PathItemElement* element, bool force) {
  if (!element->cache) return 0;
  uint32 total = 0;
  auto& items = *element->cache;
  const bool referenced = element->mReferences.load(std::memory_order_acquire) > 0;
  for (auto it = items.begin(); it != items.end();) {
    // Without force, items of a referenced element that ask to stay while referenced are kept;
    // everything else is deleted.
    if (!force && referenced && (*it)->StaysWhileReferenced()) {
      ++it;
      continue;
    }
    // Each deleted item counts its own size plus 32 bytes, and an emptied cache vector 12 more,
    // toward the reported total.
    total += (*it)->ByteSize() + 32;
    delete *it;
    it = items.erase(it);
  }
  if (items.empty()) {
    delete element->cache;
    element->cache = nullptr;
    total += 12;
  } else if (force) {
    DK_DEBUG(kDbgSevWarn) << "Force flush did not flush everything";
  }
  return total;
}

// Under the storage and tree locks: a free slot (count 0), made ready for name and parent.
PathItemElement* TakeSlot() {
  // The first call makes the first block.
  if (!gStore.blocks && !NewBlock()) return nullptr;
  for (PathItemStorage* block = gStore.blocks; block; block = block->next) {
    for (int32 look = 0; look < kElementsPerBlock; ++look) {
      // Each block's cursor steps down and wraps from 0 to the last slot, so a search starts where
      // the last one stopped and looks at each slot at most once. With 4 slots and cursor 1, it
      // looks at 1, 0, 3, 2.
      PathItemElement* slot = &block->elements[block->cursor];
      block->cursor = block->cursor == 0 ? kElementsPerBlock - 1 : block->cursor - 1;
      if (slot->mReferences.load(std::memory_order_acquire) == 0) return slot;
    }
  }
  // Every slot in every block is in use: a new block is made and its cursor's slot taken.
  PathItemStorage* block = NewBlock();
  if (!block) return nullptr;
  PathItemElement* slot = &block->elements[block->cursor];
  block->cursor = block->cursor - 1;
  return slot;
}

// Under the tree lock.
bool ElementInit(PathItemElement* element, const std::string& name, PathItemElement* parent) {
  if (element->mReferences.load() != 0) DK_DEBUG(kDbgSevWarn) << "init on non-zero element";
  // A reused slot may still be linked under its old parent; that link and its cache are cleared
  // before the slot takes its new name.
  if (element->parent) {
    DetachIfUnreferenced(element);
    if (element->parent) DK_DEBUG(kDbgSevWarn) << "Tried to remove parent, but failed";
  }
  Flush(element, true);
  try {
    element->name = name;
    if (parent) parent->children.push_back(element);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The count, parent, depth and top are set only after the allocations above succeed, so a failed
  // init leaves the slot at count 0 and free for reuse.
  element->mReferences.store(1, std::memory_order_release);
  element->parent = parent;
  // The child holds a reference on its parent. A root has depth 0 and is its own top; every other
  // element copies its parent's top, so top is always the chain's root.
  if (parent) ElementRetain(parent);
  element->depth = parent ? parent->depth + 1 : 0;
  element->top = parent ? parent->top : element;
  return true;
}

// Under the storage and tree locks.
PathItemElement* ElementNewLocked(const std::string& name, PathItemElement* parent) {
  PathItemElement* slot = TakeSlot();
  if (!slot || !ElementInit(slot, name, parent)) return nullptr;
  return slot;
}

PathItemElement* FindChildLocked(PathItemElement* parent, const std::string& name) {
  for (PathItemElement* child : parent->children) {
    if (child->name == name) {
      // The child is retained while the tree lock is held, so it cannot be reused before the
      // caller gets it.
      ElementRetain(child);
      return child;
    }
  }
  return nullptr;
}

// Under the tree lock: tears an element and its children down; false when anything was amiss.
bool Teardown(PathItemElement* element) {
  bool ok = true;
  // Children are torn down from the back; a list that has not shrunk after a teardown means the
  // child stayed linked.
  for (size_t count = element->children.size(); count > 0;) {
    PathItemElement* child = element->children.back();
    if (!Teardown(child)) ok = false;
    if (element->children.size() == count) {
      // The child stayed linked: unlink it by force so the loop ends.
      element->children.pop_back();
      child->parent = nullptr;
      ok = false;
    }
    count = element->children.size();
  }
  // Any references left are dropped by force so the element can be detached below.
  if (const int32 count = element->mReferences.load(); count != 0) {
    DK_DEBUG(kDbgSevNote) << "mReferences is non-zero (" << count << ")";
    element->mReferences.store(0);
    ok = false;
  }
  Flush(element, true);
  if (element->cache) {
    DK_DEBUG(kDbgSevNote) << "Flush(Force) did not delete all the cache";
    delete element->cache;
    element->cache = nullptr;
    ok = false;
  }
  element->name.clear();
  // With the count now zero, detaching unlinks the element from its parent and releases the
  // parent.
  DetachIfUnreferenced(element);
  if (element->parent) {
    DK_DEBUG(kDbgSevNote) << "did not remove parent";
    element->parent = nullptr;
    ok = false;
  }
  element->depth = 0;
  element->top = nullptr;
  return ok;
}

// Under the storage lock: unlinks and frees a block whose elements are all free or torn down.
void DeleteBlock(PathItemStorage* block) {
  // This first pass only counts and reports elements still in use.
  int32 live = 0;
  for (PathItemElement& e : block->elements) {
    if (e.mReferences.load() != 0) {
      ++live;
      ReportAddress(kDbgSevNote, "element= 0x", &e);
      DK_DEBUG(kDbgSevNote) << "name= " << e.name.c_str();
      ReportAddress(kDbgSevNote, "parent= ", e.parent);
    }
  }
  if (live) DK_DEBUG(kDbgSevWarn) << "Killing a storage buffer with " << live << " live object(s)";
  // Walks the links by pointer so the block can be cut out wherever it sits in the list.
  PathItemStorage** link = &gStore.blocks;
  while (*link && *link != block) link = &(*link)->next;
  if (!gStore.blocks) {
    DK_DEBUG(kDbgSevWarn) << "Empty list that should not be empty";
  } else if (!*link) {
    DK_DEBUG(kDbgSevWarn) << "Deleting PathItemStorage that was not in linked list";
  } else {
    *link = block->next;
  }
  {
    CoreLock lock(gStore.indexLock);
    auto it = std::find(gStore.index.begin(), gStore.index.end(), block);
    if (it != gStore.index.end()) gStore.index.erase(it);
  }
  {
    CoreLock tree(gStore.treeLock);
    for (PathItemElement& e : block->elements) {
      if (const int32 count = e.mReferences.load(); count != 0) {
        DK_DEBUG(kDbgSevNote) << "name= " << e.name.c_str();
        ReportAddress(kDbgSevNote, "parent= ", e.parent);
        DK_DEBUG(kDbgSevWarn) << "Deleting PathItemElement with outstanding references = " << count;
        e.mReferences.store(0);
      }
      if (e.parent) {
        // A parent that lies in no known block is dropped without release; otherwise the element
        // is detached and its parent released as usual.
        if (!InSomeBlock(e.parent)) {
          ReportAddress(kDbgSevNote, "element= ", &e);
          DK_DEBUG(kDbgSevNote) << "name= " << e.name.c_str();
          ReportAddress(kDbgSevNote, "parent= ", e.parent);
          DK_DEBUG(kDbgSevWarn) << "Invalid parent";
          e.parent = nullptr;
        } else {
          DetachIfUnreferenced(&e);
        }
      }
      Flush(&e, true);
    }
  }
  // Mirrors NewBlock: destroyed in place, then the object memory freed.
  block->~PathItemStorage();
  DKFreeObject(block);
}

}  // namespace

void ElementRetain(PathItemElement* element) {
  // A NULL element is ignored.
  if (element) element->mReferences.fetch_add(1, std::memory_order_acq_rel);
}

int32 ElementRelease(PathItemElement* element) {
  if (!element) return 0;
  // A release on a count already below 1 is reported; the count after the release is returned.
  if (element->mReferences.load(std::memory_order_acquire) < 1) {
    DK_DEBUG(kDbgSevNote) << "name= " << element->name.c_str();
    ReportAddress(kDbgSevNote, "element= ", element);
    DK_DEBUG(kDbgSevWarn) << "Release of PathItemElement, but we did not have enough retains";
  }
  return element->mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

PathItemElement* ElementFindOrCreateChild(PathItemElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  {
    // The first search takes only the tree lock, so finding an existing child never waits for the
    // storage lock.
    CoreLock tree(gStore.treeLock);
    if (PathItemElement* found = FindChildLocked(parent, name)) return found;
  }
  // Storage lock before tree lock, the order used everywhere in this file.
  CoreLock storage(gStore.storageLock);
  CoreLock tree(gStore.treeLock);
  // Another thread may have made the child while no lock was held.
  if (PathItemElement* found = FindChildLocked(parent, name)) return found;
  return ElementNewLocked(name, parent);
}

int32 ElementKind(const PathItemElement* element) {
  if (!element) return kPathOther;
  // The top is fixed when the element is made: the chain above a live element never changes.
  const PathItemElement* top = element->top;
  // top is matched against each current root; a top that is no current root, or NULL, gives
  // kPathOther.
  for (int32 kind = 0; kind < kPathKindCount; ++kind) {
    if (gStore.roots[kind] == top) return kind;
  }
  return kPathOther;
}

MgErr GetStandard(int32 kind, PathItemElement** out) {
  if (kind < 0 || kind >= kPathKindCount || !out) return kArgErr;
  // *out must be NULL or an element the caller holds; it is released before being overwritten. The
  // root handed back is not retained here, so a caller that keeps it must retain it.
  if (*out) ElementRelease(*out);
  gStore.rootsUntouched.store(false, std::memory_order_relaxed);
  *out = gStore.roots[kind];
  // A kind without a root is an error, except kPathOther, which gives NULL with no error.
  if (!*out && kind != kPathOther) return kNotFoundErr;
  return kNoErr;
}

int32 PathItemStorage::SetStandard(int32 kind, PathItemElement* element) {
  if (!gStore.rootsUntouched.load(std::memory_order_relaxed)) {
    DK_DEBUG(kDbgSevWarn) << "Possible threading issue, see documentation note for PathItemStorage::SetStandard!";
  }
  // The old root's store reference is released and the new one retained; the new count is
  // returned, 0 for NULL.
  if (gStore.roots[kind]) ElementRelease(gStore.roots[kind]);
  gStore.roots[kind] = element;
  ElementRetain(element);
  return element ? element->mReferences.load() : 0;
}

bool ElementsEqual(const PathItemElement* a, const PathItemElement* b, bool caseExact) {
  // Elements are interned, so with exact case only the same element is equal. Otherwise both
  // chains are walked upward comparing names without case; they are equal when they meet at one
  // element or both run out together.
  if (a == b) return true;
  if (caseExact) return false;
  while (a && b) {
    if (a == b) return true;
    if (ByteStringCaseCmp(a->name, b->name) != 0) return false;
    a = a->parent;
    b = b->parent;
  }
  return !a && !b;
}

bool ElementAddCachedItem(PathItemElement* element, PathCachedItem* item) {
  if (!element || !item) return false;
  CoreLock tree(gStore.treeLock);
  try {
    // The cache vector is made on the first item.
    if (!element->cache) element->cache = new std::vector<PathCachedItem*>;
    element->cache->push_back(item);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

MgErr StoreStart() {
  if (gStore.started) return gStore.startResult;
  gStore.started = true;
  // The result is set to failure first, so every early return records it for later calls too.
  gStore.startResult = kMemFullErr;
  if (ThMutexCreate(&gStore.treeLock, nullptr) != kNoErr ||
      ThMutexCreate(&gStore.storageLock, nullptr) != kNoErr ||
      ThMutexCreate(&gStore.indexLock, nullptr) != kNoErr) {
    return gStore.startResult;
  }
  PathItemElement* made[kPathKindCount] = {};
  {
    CoreLock storage(gStore.storageLock);
    CoreLock tree(gStore.treeLock);
    for (int32 kind = 0; kind < kPathKindCount; ++kind) {
      if (!kRootNames[kind]) continue;
      // Roots have no parent and start with the one reference from init.
      made[kind] = ElementNewLocked(kRootNames[kind], nullptr);
      if (!made[kind]) return gStore.startResult;
    }
  }
  gStore.rootsUntouched.store(true);
  for (int32 kind = 0; kind < kPathKindCount; ++kind) {
    if (!made[kind]) continue;
    // SetStandard adds the store's reference; releasing the init reference leaves the store's
    // alone.
    PathItemStorage::SetStandard(kind, made[kind]);
    ElementRelease(made[kind]);
  }
  gStore.startResult = kNoErr;
  return kNoErr;
}

uint32 GarbageCollect(int32 mode) {
  uint32 total = 0;
  CoreLock storage(gStore.storageLock);
  try {
    bool detachedInWalk = true;
    // Passes repeat while anything was detached, since each detach releases parents that may sit
    // in blocks already walked.
    while (detachedInWalk) {
      detachedInWalk = false;
      PathItemStorage* block = gStore.blocks;
      while (block) {
        int32 live = 0;
        bool detached = false;
        {
          CoreLock tree(gStore.treeLock);
          for (PathItemElement& e : block->elements) {
            // Referenced elements count as live and are skipped.
            if (e.mReferences.load(std::memory_order_acquire) != 0) {
              ++live;
              if (mode == kGCReportLeaks) {
                ReportAddress(kDbgSevTrace, "Leaked Path Element: ", &e);
                DK_DEBUG(kDbgSevTrace) << "Leaked Path Element Name: " << e.name.c_str();
              }
              continue;
            }
            // Only kGCReportLeaks flushes caches by force; the other modes keep items that stay
            // while referenced.
            total += Flush(&e, mode == kGCReportLeaks);
            if (DetachIfUnreferenced(&e)) detached = true;
          }
        }
        if (detached) detachedInWalk = true;
        // A block with no live elements is freed, except in kGCSweep mode.
        if (live == 0 && mode != kGCSweep) {
          PathItemStorage* next = block->next;
          DeleteBlock(block);
          total += kPathBlockReportedBytes;
          block = next;
        } else if (!detached) {
          block = block->next;
        }
      }
    }
  } catch (const std::bad_alloc&) {
  }
  DK_DEBUG(kDbgSevTrace) << "Path Garbage Collect: " << total << " bytes reclaimed";
  return total;
}

MgErr StoreShutdown() {
  if (!gStore.started) return kNoErr;
  {
    CoreLock storage(gStore.storageLock);
    // Named elements are released first so that the collection below can free them.
    for (auto& [name, element] : gStore.named) ElementRelease(element);
    gStore.named.clear();
  }
  GarbageCollect(kGCReportLeaks);
  for (int32 kind = 0; kind < kPathKindCount; ++kind) {
    PathItemElement* old = gStore.roots[kind];
    // rootsUntouched is reset before each SetStandard so shutdown raises no threading warning.
    gStore.rootsUntouched.store(true);
    PathItemStorage::SetStandard(kind, nullptr);
    if (!old) continue;
    CoreLock tree(gStore.treeLock);
    // Each old root and its subtree are torn down after the store has dropped its reference.
    if (!Teardown(old)) DK_DEBUG(kDbgSevNote) << "Possible path leak, unable to purge elements of base #" << kind;
  }
  {
    CoreLock storage(gStore.storageLock);
    while (gStore.blocks) DeleteBlock(gStore.blocks);
  }
  // The tree lock stays; StoreDestroyTreeLock destroys it separately.
  ThMutexDestroy(gStore.storageLock);
  ThMutexDestroy(gStore.indexLock);
  gStore.storageLock = gStore.indexLock = nullptr;
  gStore.started = false;
  return kNoErr;
}

void StoreDestroyTreeLock() {
  ThMutexDestroy(gStore.treeLock);
  gStore.treeLock = nullptr;
}

// The acquire load pairs with the release store in SetStoreTracker.
AllocTracker* StoreTracker() { return gStore.tracker.load(std::memory_order_acquire); }

void SetStoreTracker(AllocTracker* tracker) { gStore.tracker.store(tracker, std::memory_order_release); }

namespace dk::paths::testing {

// Counts blocks under the storage lock, so it must not be called while a StorageLockHolder is
// alive on the same thread.
int32 BlockCount() {
  CoreLock storage(gStore.storageLock);
  int32 n = 0;
  for (PathItemStorage* b = gStore.blocks; b; b = b->next) ++n;
  return n;
}

bool InStore(const void* address) { return InSomeBlock(address); }

// Holds the storage lock for the holder's lifetime.
StorageLockHolder::StorageLockHolder() { ThMutexAcquire(gStore.storageLock); }
StorageLockHolder::~StorageLockHolder() { ThMutexRelease(gStore.storageLock); }

}  // namespace dk::paths::testing
