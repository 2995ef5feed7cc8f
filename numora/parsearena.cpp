// ParseArena: bump allocation from geometrically growing blocks, free lists by size class.
#include "parsearena.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Memory in the free lists or not yet carved stays poisoned, so the address sanitizer still
// reports a use after release of a pooled object.
#define NUMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define NUMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define NUMORA_POISON(p, n) ((void)(p), (void)(n))
#define NUMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace numora {
namespace {

thread_local ParseArena* tCurrentArena = nullptr;

constexpr size_t RoundUp(size_t bytes, size_t grain) { return (bytes + grain - 1) / grain * grain; }

}  // namespace

ParseArena::~ParseArena() {
  for (const Block& block : blocks_) {
    NUMORA_UNPOISON(block.start, block.size);
    ::operator delete(block.start);
  }
}

void* ParseArena::Allocate(size_t bytes) {
  const size_t rounded = RoundUp(bytes ? bytes : 1, kGrain);
  if (rounded > kLargestObject) return ::operator new(bytes);
  FreeSlot*& head = free_[rounded / kGrain];
  if (head) {
    FreeSlot* slot = head;
    NUMORA_UNPOISON(slot, rounded);
    head = slot->next;
    return slot;
  }
  return Carve(rounded);
}

void* ParseArena::Carve(size_t rounded) {
  if (static_cast<size_t>(limit_ - cursor_) < rounded) {
    // Each block doubles the last, up to kLargestBlock: few heap requests for a parse of any
    // size, and little unused room for a small one. The rest of the old block is given up.
    blocks_.reserve(blocks_.size() + 1);
    char* block = static_cast<char*>(::operator new(nextBlock_));
    blocks_.push_back({block, nextBlock_});
    NUMORA_POISON(block, nextBlock_);
    cursor_ = block;
    limit_ = block + nextBlock_;
    if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
  }
  void* memory = cursor_;
  cursor_ += rounded;
  NUMORA_UNPOISON(memory, rounded);
  return memory;
}

void ParseArena::Release(void* memory, size_t bytes) noexcept {
  if (!memory) return;
  const size_t rounded = RoundUp(bytes ? bytes : 1, kGrain);
  if (rounded > kLargestObject) {
    ::operator delete(memory);
    return;
  }
  FreeSlot* slot = static_cast<FreeSlot*>(memory);
  FreeSlot*& head = free_[rounded / kGrain];
  slot->next = head;
  head = slot;
  NUMORA_POISON(slot, rounded);
}

ParseArena* ParseArena::Current() noexcept { return tCurrentArena; }

ParseArena::Scope::Scope(ParseArena& arena) noexcept : previous_(tCurrentArena) {
  tCurrentArena = &arena;
}

ParseArena::Scope::~Scope() { tCurrentArena = previous_; }

}  // namespace numora
