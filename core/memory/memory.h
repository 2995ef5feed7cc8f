// The data zone: relocatable handles, pointer blocks, and the byte routines.
// MemoryManagerService (services/services.h) must have started before handles are made:
// without a zone, no value is a handle and DSNewHandle gives NULL. Pointer blocks and the
// byte routines need no zone. The core's object allocation is in memory/objectalloc.h.
#pragma once

#include "base/dktypes.h"

// Called with the byte count of a request that the heap could not satisfy.
using MemoryFullProc = void (*)(uint32 bytes);

extern "C" {
DSHandle DSNewHandle(uint32 size);
DSHandle DSNewHClr(uint32 size);
MgErr DSSetHandleSize(DSHandle h, uint32 size);
MgErr DSDisposeHandle(DSHandle h);
MgErr DSCheckHandle(DSHandle h);
uint32 DSHandleByteSize(DSHandle h);
MgErr DSResizeOrNewHandle(DSHandle* h, uint32 size);
MgErr DSCopyIntoHandle(DSHandle* dst, DSHandle src);

UPtr DSNewPtr(uint32 size);
UPtr DSNewPClr(uint32 size);
MgErr DSDisposePtr(void* p);

void MoveBlock(const void* src, void* dst, size_t count);
void ClearBlock(void* p, size_t count);
int32 CompareBlock(const void* a, const void* b, size_t count);
int32 MinInt32(int32 a, int32 b);
int32 MaxInt32(int32 a, int32 b);

void SetMemoryFullProc(MemoryFullProc proc);
}

// Owns one handle (or none) and grows or shrinks it in place.
class DSHandleHolder {
 public:
  DSHandleHolder() = default;
  explicit DSHandleHolder(DSHandle h) : h_(h) {}
  ~DSHandleHolder();
  DSHandleHolder(const DSHandleHolder&) = delete;
  DSHandleHolder& operator=(const DSHandleHolder&) = delete;

  DSHandle Get() const { return h_; }
  DSHandle Release();
  MgErr SetSize(uint32 size);
  // Replaces oldLen bytes at *position by a gap of newLen bytes; *position follows the data.
  MgErr Replace(UPtr* position, uint32 oldLen, uint32 newLen);

 private:
  DSHandle h_ = nullptr;
};

// Heap blocks recorded, while TrackedMallocFreeService runs, with the allocating location.
void* TrackedMalloc(size_t size, const char* file = nullptr, int32 line = 0);
void TrackedFree(void* block);
