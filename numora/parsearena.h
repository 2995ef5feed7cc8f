// ParseArena: the memory of one parse's many small objects (tokens and tree nodes).
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace numora {

// Objects are carved from large blocks and go back to a free list of their size when released,
// so a parse asks the heap for a few growing blocks instead of once per token and node; every
// block is returned when the arena ends. Its objects must be released before that.
class ParseArena {
 public:
  ParseArena() = default;
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // Memory for an object of `bytes`, aligned for pointers (the alignment of every object it
  // serves); objects larger than kLargestObject come from the heap.
  void* Allocate(size_t bytes);
  // Takes back memory that Allocate gave for the same number of bytes.
  void Release(void* memory, size_t bytes) noexcept;

  // The arena that the objects made on this thread come from, or null (the heap).
  static ParseArena* Current() noexcept;

  // Makes `arena` the current one of this thread for the scope's life.
  class Scope {
   public:
    explicit Scope(ParseArena& arena) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ParseArena* previous_;
  };

  static constexpr size_t kLargestObject = 256;

 private:
  // Tokens and nodes need no more than pointer alignment; a finer grain wastes less.
  static constexpr size_t kGrain = alignof(void*);
  static constexpr size_t kClasses = kLargestObject / kGrain + 1;
  static constexpr size_t kFirstBlock = size_t{64} << 10;
  static constexpr size_t kLargestBlock = size_t{8} << 20;

  struct FreeSlot {
    FreeSlot* next;
  };
  struct Block {
    char* start;
    size_t size;
  };

  void* Carve(size_t bytes);

  FreeSlot* free_[kClasses] = {};
  std::vector<Block> blocks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  size_t nextBlock_ = kFirstBlock;
};

// A new T(arena, args...) in `arena`, or T(nullptr, args...) from the heap when it is null.
template <class T, class... Args>
T* NewInArena(ParseArena* arena, Args&&... args) {
  static_assert(alignof(T) <= alignof(void*), "the parse arena aligns for pointers");
  if (!arena) return new T(nullptr, std::forward<Args>(args)...);
  return new (arena->Allocate(sizeof(T))) T(arena, std::forward<Args>(args)...);
}

// A new T(arena) in the current arena of the thread, or T(nullptr) from the heap without one.
template <class T>
T* NewInCurrentArena() {
  return NewInArena<T>(ParseArena::Current());
}

// For a destroying operator delete: destroys the object and returns its memory to the arena
// that NewInCurrentArena took it from (null: the heap).
template <class T>
void DeleteFromArena(T* object, ParseArena* arena) {
  object->~T();
  if (arena) {
    arena->Release(object, sizeof(T));
  } else {
    ::operator delete(object);
  }
}

}  // namespace numora
