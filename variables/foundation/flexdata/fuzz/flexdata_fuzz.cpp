// Fuzz target of the FlexData reader: any bytes either are refused with a foundation exception
// or give a layout that lies inside the stored block, and a copy that equals it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exceptions/exceptions.h"
#include "flexdata/flexdata.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kv::hbq::FlexData;
  const uint8_t* end = data + size;
  // The descriptor functions on the raw bytes, bounded by their end.
  try {
    kv::hbq::FlexDescriptorSize(data, end);
  } catch (const kv::hbq::exception::Exception&) {
  }
  try {
    kv::hbq::FlexDescriptorDataSize(data, size > 8 ? data + 8 : nullptr, end);
  } catch (const kv::hbq::exception::Exception&) {
  }

  FlexData block;
  try {
    block.Assign(data, end);
  } catch (const kv::hbq::exception::Exception&) {
    Require(block.Buffer() == nullptr);
    return 0;
  }
  if (!block.Buffer()) return 0;
  int32_t stored = block.GetSize();
  Require(stored >= 4 && stored % 2 == 0 && stored <= block.BufferEnd() - block.Buffer());
  Require(block.TypeDescriptor() >= block.Buffer() + 4 && block.Data() >= block.TypeDescriptor());
  Require(block.Data() - block.Buffer() + int64_t(block.DataSize()) <= int64_t(stored) + 1);
  (void)block.GetTypeCode();
  try {
    (void)block.GetArrayElementTypeCode();
  } catch (const kv::hbq::exception::Exception&) {
  }
  FlexData copy(block);
  Require(copy.GetSize() == stored && std::memcmp(copy.Buffer(), block.Buffer(), stored) == 0);
  Require(copy.Data() - copy.Buffer() == block.Data() - block.Buffer());
  Require(copy.DataSize() == block.DataSize());
  return 0;
}
