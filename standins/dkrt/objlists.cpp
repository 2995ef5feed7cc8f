// The engine's object lists: a handle holding an int32 count and then the elements, each the
// size of a pointer, from the first pointer-aligned offset.
#include <cstring>
#include <type_traits>

#include "memory/memory.h"
#include "recorder.h"
#include "shell/runtimecalls.h"

namespace rt = dk::codeshell::rt;
using rt::ObjListElement;

namespace {

// Every slot is exactly one ObjListElement wide, and each slot offset is a multiple of it past
// kObjListElementsOffset.
constexpr std::size_t kElementSize = sizeof(ObjListElement);

// The count sits in the block's first bytes; copying it out avoids assuming the block start is
// aligned for int32.
int32 Count(UHandle list) {
  int32 count;
  std::memcpy(&count, *list, sizeof count);
  return count;
}

void SetCount(UHandle list, int32 count) { std::memcpy(*list, &count, sizeof count); }

// There is no bounds check here. Callers keep index between 0 and the count, and an index equal to
// the count addresses the end of the last element.
UPtr Slot(UHandle list, int32 index) {
  return *list + rt::kObjListElementsOffset + kElementSize * static_cast<uint32>(index);
}

// A list of 3 takes kObjListElementsOffset + 3 * kElementSize bytes.
uint32 ListSize(int32 count) { return static_cast<uint32>(rt::kObjListElementsOffset + kElementSize * static_cast<uint32>(count)); }

bool IsList(UHandle list) { return list && DSCheckHandle(list) == kNoErr; }

// A linear search by value. With duplicates the lowest index wins, and -1 means absent.
int32 Find(UHandle list, ObjListElement element) {
  for (int32 i = 0, n = Count(list); i < n; ++i) {
    ObjListElement at;
    std::memcpy(&at, Slot(list, i), kElementSize);
    if (at == element) return i;
  }
  return -1;
}

// Shifts the elements after index down one slot: with 4 elements and index 1, the elements at 2
// and 3 move to 1 and 2. The caller must pass an index inside the list.
ObjListElement TakeOut(UHandle list, int32 index) {
  const int32 count = Count(list);
  ObjListElement element;
  std::memcpy(&element, Slot(list, index), kElementSize);
  std::memmove(Slot(list, index), Slot(list, index + 1), kElementSize * static_cast<uint32>(count - index - 1));
  SetCount(list, count - 1);
  // A smaller block keeps its contents; a failed shrink only leaves room unused.
  DSSetHandleSize(list, ListSize(count - 1));
  return element;
}

}  // namespace

extern "C" {

MgErr HObjListInsert(UHandle list, ObjListElement element, int32 position) {
  if (auto failure = dkrt::RecordCall("HObjListInsert")) return *failure;
  if (!IsList(list)) return kArgErr;
  const int32 count = Count(list);
  // Any position outside 0..count, negative ones included, appends.
  if (position < 0 || position > count) position = count;
  // The block grows before anything moves, so a failed resize returns with the list unchanged.
  const MgErr err = DSSetHandleSize(list, ListSize(count + 1));
  if (err != kNoErr) return err;
  // Opens a gap at position; memmove is needed because source and destination overlap.
  std::memmove(Slot(list, position + 1), Slot(list, position), kElementSize * static_cast<uint32>(count - position));
  std::memcpy(Slot(list, position), &element, kElementSize);
  SetCount(list, count + 1);
  return kNoErr;
}

ObjListElement HObjListDelete(UHandle list, int32 index) {
  // A null answer also means an injected failure, a bad handle or an index out of range, so a
  // stored null element cannot be told apart from these.
  if (dkrt::RecordCall("HObjListDelete")) return nullptr;
  if (!IsList(list)) return nullptr;
  const int32 count = Count(list);
  // kObjListEnd picks the last element; on an empty list that index is -1 and the answer is null.
  if (index == rt::kObjListEnd) index = count - 1;
  if (index < 0 || index >= count) return nullptr;
  return TakeOut(list, index);
}

int32 HObjListSearch(UHandle list, ObjListElement element) {
  if (dkrt::RecordCall("HObjListSearch")) return -1;
  return IsList(list) ? Find(list, element) : -1;
}

// Removes only the first match and answers 1, or 0 when nothing matched or the call failed.
int32 HObjListSearchDelete(UHandle list, ObjListElement element) {
  if (dkrt::RecordCall("HObjListSearchDelete")) return 0;
  const int32 index = IsList(list) ? Find(list, element) : -1;
  if (index < 0) return 0;
  TakeOut(list, index);
  return 1;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(HObjListInsert), rt::HObjListInsertFn>);
static_assert(std::is_same_v<decltype(HObjListDelete), rt::HObjListDeleteFn>);
static_assert(std::is_same_v<decltype(HObjListSearch), rt::HObjListSearchFn>);
static_assert(std::is_same_v<decltype(HObjListSearchDelete), rt::HObjListSearchDeleteFn>);
