// ParseArena: bump allocation from geometrically growing blocks, and the pools it owns.
#include "parsearena.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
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

#if defined(__linux__)
// A large block on huge pages where the system has them: a parse writes every byte of its
// blocks once, and one fault per 2 MiB instead of one per 4 KiB is most of what that costs.
constexpr size_t kHugePage = size_t{2} << 20;

char* MapBlock(size_t size) {
  if (size % kHugePage != 0) return static_cast<char*>(::operator new(size));
  // Mapped with room to start on a huge page boundary; the rest is given back.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const size_t tail = start + kHugePage - aligned) {
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  }
  char* block = reinterpret_cast<char*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);  // only advice: without huge pages the block still serves
  return block;
}

void UnmapBlock(char* block, size_t size) {
  if (size % kHugePage != 0) {
    ::operator delete(block);
  } else {
    munmap(block, size);
  }
}
#else
char* MapBlock(size_t size) { return static_cast<char*>(::operator new(size)); }
void UnmapBlock(char* block, size_t) { ::operator delete(block); }
#endif

}  // namespace

ParseArena::~ParseArena() {
  // The pools' objects may refer to one another's records: all of them go before any memory.
  while (!pools_.empty()) pools_.pop_back();
  for (const Block& block : blocks_) {
    NUMORA_UNPOISON(block.start, block.size);
    UnmapBlock(block.start, block.size);
  }
}

void* ParseArena::Allocate(size_t bytes) {
  const size_t rounded = RoundUp(bytes ? bytes : 1, kGrain);
  if (static_cast<size_t>(limit_ - cursor_) < rounded) NewBlock(rounded);
  void* memory = cursor_;
  cursor_ += rounded;
  NUMORA_UNPOISON(memory, rounded);
  return memory;
}

void ParseArena::NewBlock(size_t atLeast) {
  // Each block doubles the last, up to kLargestBlock: few heap requests for a parse of any
  // size, and little unused room for a small one. The rest of the old block is given up.
  size_t size = nextBlock_;
  while (size < atLeast) size *= 2;
  blocks_.reserve(blocks_.size() + 1);
  char* block = MapBlock(size);
  blocks_.push_back({block, size});
  // Memory not yet carved stays poisoned, so the address sanitizer reports a read past an
  // object into it.
  NUMORA_POISON(block, size);
  cursor_ = block;
  limit_ = block + size;
  if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
}

ParseArena* ParseArena::Current() noexcept { return tCurrentArena; }

ParseArena::Scope::Scope(ParseArena& arena) noexcept : previous_(tCurrentArena) {
  tCurrentArena = &arena;
}

ParseArena::Scope::~Scope() { tCurrentArena = previous_; }

}  // namespace numora
