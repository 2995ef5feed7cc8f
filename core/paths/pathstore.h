// The path element store: interned path elements in blocks of 512, the standard roots, and
// garbage collection.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/dktypes.h"
#include "threads/thmutex.h"

class AllocTracker;

// Path kinds: the index of the standard root that an element's chain ends in.
enum : int32 {
  kPathAbsolute = 0,
  kPathRelative = 1,
  kPathUNC = 2,
  kPathOther = 3,
  kPathNull = 4,
  kPathKindCount = 5,
};

// An item that a client caches on an element. The core itself caches nothing.
class PathCachedItem {
 public:
  virtual ~PathCachedItem() = default;
  // Whether the item stays while its element is still referenced.
  virtual bool StaysWhileReferenced() const = 0;
  // The bytes the item occupies.
  virtual uint32 ByteSize() const = 0;
};

// One element of a path. Everything but the count is guarded by the tree lock.
struct PathItemElement {
  std::string name;  // empty: the up marker of a relative path
  PathItemElement* parent = nullptr;
  PathItemElement* top = nullptr;  // the element at the top of the chain, itself for a root
  std::atomic<int32> mReferences{0};  // a child counts as one reference to its parent
  std::vector<PathItemElement*> children;
  std::vector<PathCachedItem*>* cache = nullptr;
  int32 depth = 0;
};

constexpr int32 kElementsPerBlock = 512;
// What one block counts as in the bytes a garbage collection reports.
constexpr uint32 kPathBlockReportedBytes = 30728;

struct PathItemStorage {
  PathItemElement elements[kElementsPerBlock];
  PathItemStorage* next = nullptr;
  int32 cursor = kElementsPerBlock - 1;

  // Stores element (retained) as the root of kind; returns the element's new count.
  static int32 SetStandard(int32 kind, PathItemElement* element);
};

void ElementRetain(PathItemElement* element);
// Never frees: an element whose count reaches 0 stays until it is detached.
int32 ElementRelease(PathItemElement* element);
// The child of parent with exactly this name, retained, made when there is none; nullptr when
// no element can be made.
PathItemElement* ElementFindOrCreateChild(PathItemElement* parent, const std::string& name);
// 0 to 4: the kind of the standard root at the top of the element's chain.
int32 ElementKind(const PathItemElement* element);
// The root of a kind, not retained. 1 for a kind outside 0 to 4; 7 for an empty slot but 3.
MgErr GetStandard(int32 kind, PathItemElement** out);
// Two elements name the same position: the same object, or (caseExact false) chains whose
// names are equal ignoring case all the way up.
bool ElementsEqual(const PathItemElement* a, const PathItemElement* b, bool caseExact);
// Adds an item to the element's cache; false when memory runs out (the item is not taken).
bool ElementAddCachedItem(PathItemElement* element, PathCachedItem* item);

// Garbage collection modes.
enum : int32 { kGCSweep = 0, kGCSweepAndFree = 1, kGCReportLeaks = 2 };

// Makes the locks and the roots; a second call returns the first call's result. 0 or 2.
MgErr StoreStart();
// Detaches unreferenced elements and (mode 1 and 2) frees empty blocks; the bytes reclaimed.
uint32 GarbageCollect(int32 mode);
// Releases everything, collects, tears the roots down and frees every block.
MgErr StoreShutdown();
// The tree lock, destroyed by the path manager after StoreShutdown.
void StoreDestroyTreeLock();
// The tracker every Path object is registered with while it exists (none when not started).
AllocTracker* StoreTracker();
void SetStoreTracker(AllocTracker* tracker);

namespace dk::paths::testing {
int32 BlockCount();
// Whether the address lies inside some block of the store.
bool InStore(const void* address);
// Holds the storage lock (as a garbage collection does) while alive.
class StorageLockHolder {
 public:
  StorageLockHolder();
  ~StorageLockHolder();
  StorageLockHolder(const StorageLockHolder&) = delete;
  StorageLockHolder& operator=(const StorageLockHolder&) = delete;
};
}  // namespace dk::paths::testing
