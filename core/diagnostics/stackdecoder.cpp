// The decoder of captured stacks; the platform file holds the symbol lookup.
#include "diagnostics/stackdecoder.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The system's symbol library is not thread-safe: every lookup goes through this lock.
std::mutex& SymbolLock() {
  // Built on first use, which C++ makes thread-safe, so the lock exists before any Describe needs
  // it.
  static std::mutex lock;
  return lock;
}

}  // namespace

StackDecoder::~StackDecoder() { delete[] addresses_; }

// Slots are filled in address order, and list->count grows only when Describe returns true, so a
// failed description is overwritten by the next address. With count_ 0, the list is empty and
// frames stays nullptr.
StackFrameList* StackDecoder::Decode() {
  auto* list = new (std::nothrow) StackFrameList;
  if (!list) return nullptr;
  if (count_ > 0) {
    list->frames = new (std::nothrow) StackFrameRecord[static_cast<size_t>(count_)];
    if (!list->frames) {
      delete list;
      return nullptr;
    }
    list->capacity = count_;
  }
  for (int32 i = 0; i < count_; ++i) {
    StackFrameRecord& frame = list->frames[list->count];
    frame.address = addresses_[i];
    frame.displacement = 0;
    if (Describe(addresses_[i], frame.description, sizeof frame.description, &frame.displacement)) {
      ++list->count;
    }
  }
  return list;
}

// The decoder keeps its own copy of the addresses, so it does not depend on the chain outliving
// it. On short memory, the half-built decoder is deleted before nullptr is returned.
Win32StackDecoder* Win32StackDecoder::Make(const uintptr_t* addresses, int32 count) {
  auto* decoder = new (std::nothrow) Win32StackDecoder;
  if (!decoder) return nullptr;
  if (count > 0) {
    decoder->addresses_ = new (std::nothrow) uintptr_t[static_cast<size_t>(count)];
    if (!decoder->addresses_) {
      delete decoder;
      return nullptr;
    }
    std::memcpy(decoder->addresses_, addresses, sizeof(uintptr_t) * static_cast<size_t>(count));
    decoder->count_ = count;
  }
  return decoder;
}

// In mode 0, no lookup runs: both names stay "<unknown>" and the displacement is 0. snprintf cuts
// the text to size - 1, which is 49 characters for a StackFrameRecord.
bool Win32StackDecoder::Describe(uintptr_t address, char* text, size_t size,
                                 uintptr_t* displacement) {
  char module[256] = "<unknown>";
  char symbol[256] = "<unknown>";
  uintptr_t offset = 0;
  if (mode_ != 0) {
    // The lock is held only for the lookup, not for the formatting after it.
    std::lock_guard<std::mutex> hold(SymbolLock());
    dk::platform::DescribeCodeAddress(mode_, address, module, sizeof module, symbol,
                                      sizeof symbol, &offset);
  }
  if (displacement) *displacement = offset;
  if (text && size > 0) std::snprintf(text, size, "%s %s", module, symbol);
  return true;
}
