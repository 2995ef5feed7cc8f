// The engine's string, array, node-information and diagnostic calls that external code
// binds, with the test API that sets the calling node and reads the diagnostics.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "dkrt_testing.h"
#include "memory/datazone.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "numeric/numtypes.h"
#include "recorder.h"
#include "shell/runtimecalls.h"

namespace rt = dk::codeshell::rt;

namespace {

// All node and diagnostic state lives in this one instance, and every reader and writer below
// takes its lock first, so engine calls and test calls may come from different threads.
struct NodeState {
  std::mutex lock;
  // Set only by DkrtTest_SetNodeTypeDescriptor and handed out unchanged by GetSetDKInfo; it stays
  // null until a test sets it.
  const void* typeDescriptor = nullptr;
  // An opaque word the engine stores and reads back through GetSetDKInfo; nothing here interprets
  // it.
  uintptr_t dataSpace = 0;
  std::string lastDiagnostic;
  int32 diagnostics = 0;
};

NodeState& Node() {
  // Built on first use, so the state exists whatever order static objects start in.
  static NodeState node;
  return node;
}

// A null string and a negative count both read as length 0, so the result can go straight into
// memcmp and memmove as a byte count.
int32 Length(const LStr* s) { return s ? std::max(s->cnt, 0) : 0; }

// The size of one element of the type a descriptor describes: numbers by their type code,
// strings and arrays by their handle; 0 for anything else.
std::size_t ElementSize(const void* typeDescriptor) {
  // The type code sits in the descriptor's third byte, so the descriptor must hold at least three
  // bytes.
  const uint8 code = static_cast<const uint8*>(typeDescriptor)[2];
  if (IsNumericType(code)) return static_cast<std::size_t>(NumSize(code));
  switch (code) {
    // These four codes all take one handle per element. Any other non-numeric code gives 0, which
    // SetArraySize turns into kArgErr.
    case 0x30:
    case 0x3F:
    case 0x40:
    case 0x4F:
      return sizeof(UHandle);
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

// Compares the shared prefix byte by byte, then the lengths. "ab" against "abc" has an equal
// 2-byte prefix, so the shorter sorts first and the answer is -1. Null strings compare as empty,
// so two nulls give 0.
int32 LStrCmp(const LStr* a, const LStr* b) {
  const int32 na = Length(a);
  const int32 nb = Length(b);
  const int32 common = std::min(na, nb);
  if (common > 0) {
    // memcmp may return any signed value; it is folded to -1 or 1, so callers only ever see -1, 0
    // or 1.
    if (const int order = std::memcmp(a->str, b->str, static_cast<std::size_t>(common))) return order < 0 ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

MgErr CopyString(LStrHandle source, LStrHandle* destination) {
  // An injected failure returns before the destination is touched.
  if (auto failure = dkrt::RecordCall("CopyString")) return *failure;
  if (!destination) return kArgErr;
  const int32 n = source ? Length(*source) : 0;
  const uint32 size = static_cast<uint32>(n) + kLStrHeaderSize;
  // An existing destination handle is resized and reused. Only a null one gets a new handle, and a
  // failed allocation leaves it null.
  if (*destination) {
    if (const MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(*destination), size)) return err;
  } else if (!(*destination = reinterpret_cast<LStrHandle>(DSNewHandle(size)))) {
    return kMemFullErr;
  }
  // memmove tolerates the source and the destination being the same block.
  if (n > 0) std::memmove((*destination)[0]->str, (*source)->str, static_cast<std::size_t>(n));
  (*destination)[0]->cnt = n;
  return kNoErr;
}

// Replaces *handle with a new handle that holds a byte-for-byte copy of the whole block, headers
// included; the original handle itself is left as it was.
MgErr DSHandToHand(UHandle* handle) {
  if (auto failure = dkrt::RecordCall("DSHandToHand")) return *failure;
  if (!handle || DSCheckHandle(*handle) != kNoErr) return kNotAHandleErr;
  const uint32 size = DSHandleByteSize(*handle);
  UHandle copy = DSNewHandle(size);
  if (!copy) return kMemFullErr;
  std::memcpy(*copy, **handle, size);
  *handle = copy;
  return kNoErr;
}

// The unnamed int32 is ignored. The layout is one int32 per dimension, then the elements from the
// first offset aligned to the smaller of the element size and the pointer size. For 8-byte
// elements on a 64-bit build with 1 dimension and count 3: align 8, offset (4+7)/8*8 = 8, size 8 +
// 24 = 32. For 2-byte elements the offset is 4 and the size 10.
MgErr SetArraySize(const void* elementType, int32, int32 dimensions, UHandle* array, int32 count) {
  if (auto failure = dkrt::RecordCall("SetArraySize")) return *failure;
  const std::size_t elementSize = elementType ? ElementSize(elementType) : 0;
  if (!array || elementSize == 0 || dimensions < 1 || count < 0) return kArgErr;
  const std::size_t align = std::min(elementSize, sizeof(void*));
  const std::size_t dataOffset = (sizeof(int32) * static_cast<uint32>(dimensions) + align - 1) / align * align;
  const std::size_t size = dataOffset + elementSize * static_cast<uint32>(count);
  // Keeps the size inside the positive int32 range before it is narrowed to uint32.
  if (size > 0x7FFFFFFF) return kMemFullErr;
  if (!*array) {
    *array = DSNewHClr(static_cast<uint32>(size));
    return *array ? kNoErr : kMemFullErr;
  }
  const std::size_t oldSize = DSHandleByteSize(*array);
  if (const MgErr err = DSSetHandleSize(*array, static_cast<uint32>(size))) return err;
  // Only bytes gained by growth are zeroed; the dimension words at the start are not written here.
  if (size > oldSize) std::memset(**array + oldSize, 0, size - oldSize);
  return kNoErr;
}

uintptr_t GetSetDKInfo(int32 selector, uintptr_t value) {
  // An injected failure answers 0, the same as an unknown selector or an unset value.
  if (dkrt::RecordCall("GetSetDKInfo")) return 0;
  NodeState& node = Node();
  std::lock_guard<std::mutex> guard(node.lock);
  switch (selector) {
    case rt::kGetDataSpace:
      return node.dataSpace;
    case rt::kSetDataSpace:
      // Answers the previous word: setting 7 over 0 returns 0, and a later get returns 7.
      return std::exchange(node.dataSpace, value);
    case rt::kNodeTypeDescriptor:
      return reinterpret_cast<uintptr_t>(node.typeDescriptor);
    default:
      return 0;
  }
}

// Not passed through RecordCall, so it is neither counted there nor made to fail; every call adds
// one diagnostic.
int32 DBPrintf(const char* format, ...) {
  char line[1024];
  va_list values;
  va_start(values, format);
  // Output longer than 1023 characters is cut to fit, while written is still the full formatted
  // length.
  const int written = std::vsnprintf(line, sizeof line, format, values);
  va_end(values);
  NodeState& node = Node();
  std::lock_guard<std::mutex> guard(node.lock);
  node.lastDiagnostic = line;
  ++node.diagnostics;
  return written;
}

void DkrtTest_SetNodeTypeDescriptor(const void* typeDescriptor) {
  NodeState& node = Node();
  std::lock_guard<std::mutex> guard(node.lock);
  node.typeDescriptor = typeDescriptor;
}

int32 DkrtTest_DiagnosticCount() {
  NodeState& node = Node();
  std::lock_guard<std::mutex> guard(node.lock);
  return node.diagnostics;
}

// Copies at most size-1 characters plus a terminator and answers the full length, so a result of
// size or more shows the copy was cut short.
int32 DkrtTest_LastDiagnostic(char* text, int32 size) {
  NodeState& node = Node();
  std::lock_guard<std::mutex> guard(node.lock);
  if (text && size > 0) std::snprintf(text, static_cast<std::size_t>(size), "%s", node.lastDiagnostic.c_str());
  return static_cast<int32>(node.lastDiagnostic.size());
}

// Every master-pointer slot minus the free ones: two blocks with 10 free slots leave 2 x
// kMasterPointersPerBlock - 10 handles in use.
int32 DkrtTest_LiveDataHandles() {
  using namespace dk::memory;
  return testing::MasterPointerBlockCount() * static_cast<int32>(kMasterPointersPerBlock) -
         testing::FreeMasterPointerCount();
}

// A positive count fails heap requests after skip successes; a count of zero or less turns
// injection off and ignores skip.
void DkrtTest_FailHeapRequests(int32 skip, int32 count) {
  if (count > 0) {
    dk::memory::testing::FailHeapRequests(skip, count);
  } else {
    dk::memory::testing::StopFailingHeapRequests();
  }
}

}  // extern "C"

// Each assertion ties an exported signature to the binding's function type, so a mismatch stops
// the build.
static_assert(std::is_same_v<decltype(LStrCmp), rt::LStrCmpFn>);
static_assert(std::is_same_v<decltype(CopyString), rt::CopyStringFn>);
static_assert(std::is_same_v<decltype(DSHandToHand), rt::DSHandToHandFn>);
static_assert(std::is_same_v<decltype(SetArraySize), rt::SetArraySizeFn>);
static_assert(std::is_same_v<decltype(GetSetDKInfo), rt::GetSetDKInfoFn>);
static_assert(std::is_same_v<decltype(DBPrintf), rt::DBPrintfFn>);
