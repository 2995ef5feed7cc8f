/*
 * Manages host string arrays kept in host-allocated handles: an int32 count followed by one text
 * handle per element, with the array owning every element. resizeHostStringArray allocates, grows
 * or shrinks the block through the host's memory calls and keeps the stored count equal to the
 * elements that exist, even when a host call fails partway. The accessors read through the
 * dk::project helpers, and disposeHostStringArray frees the elements before the block. Failures
 * raise DKErrorException, with code 1 for bad arguments and code 2 for allocation failures.
 */
#include "hoststringarray.h"

#include <cstring>

#include "binding/hoststrings.h"
#include "exceptions/dkerror.h"
#include "gridedithost.h"

namespace dk::gridedit {

namespace host = kv::hbq::dk::gridedit;
using kv::hbq::dk::DKErrorException;

namespace {

constexpr int32_t kArgumentError = 1;
constexpr int32_t kMemoryError = 2;

// Byte size of the block: the header plus one handle per element. For example, 3 elements with
// 8-byte handles take the header plus 24 bytes.
uint32 ArrayBytes(int32_t count) {
  return dk::project::kHostStringArrayHeader + static_cast<uint32>(count) * sizeof(LStrHandle);
}

}  // namespace

int32_t hostStringArrayCount(HostStringArrayHandle array) {
  return dk::project::HostStringArrayCountOf(array);
}

void resizeHostStringArray(HostStringArrayHandle* array, int32_t size) {
  if (size < 0) KV_THROW(DKErrorException(kArgumentError, "Invalid new_size for array."));
  // Rejects sizes whose byte count would not fit in uint32, so ArrayBytes cannot wrap around to a
  // small block.
  if (size > static_cast<int32_t>((UINT32_MAX - dk::project::kHostStringArrayHeader) /
                                  sizeof(LStrHandle))) {
    KV_THROW(DKErrorException(kMemoryError));
  }
  int32_t old = hostStringArrayCount(*array);
  // Dropped elements are disposed while they still lie inside the block, before it shrinks. Each
  // slot is nulled so that a failed resize leaves no handle that was already freed.
  for (int32_t i = size; i < old; ++i) {
    host::DSDisposeHandle(reinterpret_cast<UHandle>(dk::project::HostStringArrayElement(*array, i)));
    dk::project::SetHostStringArrayElement(*array, i, nullptr);
  }
  if (!*array) {
    UHandle made = host::DSNewHClr(ArrayBytes(size));
    if (!made) KV_THROW(DKErrorException(kMemoryError));
    *array = reinterpret_cast<HostStringArrayHandle>(made);
  } else {
    MgErr err = host::DSSetHSzClr(reinterpret_cast<UHandle>(*array), ArrayBytes(size));
    if (err != 0) {
      // The dropped elements are gone: the count must not name them.
      if (size < old) dk::project::SetHostStringArrayCount(*array, size);
      KV_THROW(DKErrorException(err));
    }
  }
  // Each new element is an empty text: a zero-filled handle just large enough for its int32
  // length.
  for (int32_t i = old; i < size; ++i) {
    UHandle text = host::DSNewHClr(sizeof(int32));
    if (!text) {
      // Counts only the elements allocated so far, so a later dispose frees exactly those.
      dk::project::SetHostStringArrayCount(*array, i);
      KV_THROW(DKErrorException(kMemoryError));
    }
    dk::project::SetHostStringArrayElement(*array, i, reinterpret_cast<LStrHandle>(text));
  }
  dk::project::SetHostStringArrayCount(*array, size);
}

LStrHandle hostStringArrayAt(HostStringArrayHandle array, int32_t index) {
  if (index < 0 || index >= hostStringArrayCount(array)) {
    KV_THROW(DKErrorException(kArgumentError, "Array index out of bounds."));
  }
  return dk::project::HostStringArrayElement(array, index);
}

void hostStringArrayToVector(HostStringArrayHandle array, kv::hbq::Vector<kv::hbq::String>& out) {
  int32_t count = hostStringArrayCount(array);
  for (int32_t i = 0; i < count; ++i) {
    // Appends to out; whatever out already held stays in front.
    out.push_back(kv::hbq::dk::StringFromLStr(dk::project::HostStringArrayElement(array, i)));
  }
}

void disposeHostStringArray(HostStringArrayHandle* array) {
  // A null pointer or a null handle does nothing, so a second dispose after the first is harmless.
  if (!array || !*array) return;
  int32_t count = hostStringArrayCount(*array);
  for (int32_t i = 0; i < count; ++i) {
    host::DSDisposeHandle(reinterpret_cast<UHandle>(dk::project::HostStringArrayElement(*array, i)));
  }
  host::DSDisposeHandle(reinterpret_cast<UHandle>(*array));
  *array = nullptr;
}

}  // namespace dk::gridedit
