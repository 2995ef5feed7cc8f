// ParseArena: the memory of one parse's many small objects (tokens and tree nodes).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace numora {

// Memory carved from large blocks, all returned when the arena ends, so a parse asks the heap
// for a few growing blocks instead of once per token and node. The objects live in pools that
// the arena owns and ends before its blocks.
class ParseArena {
 public:
  ParseArena() = default;
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // Memory for `bytes`, aligned for pointers (the alignment of every object it serves); it
  // stays the arena's until the arena ends.
  void* Allocate(size_t bytes);

  // A pool that lives as long as the arena: P(*this), made on first use. Pools end in the
  // reverse order of their making, before the arena's blocks are returned.
  template <class P>
  P& Pool();

  // Base of the pools the arena owns.
  class Owned {
   public:
    virtual ~Owned() = default;
  };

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

 private:
  static constexpr size_t kGrain = alignof(void*);
  static constexpr size_t kFirstBlock = size_t{64} << 10;
  static constexpr size_t kLargestBlock = size_t{8} << 20;

  template <class P>
  static inline const char kPoolKey = 0;

  struct Block {
    char* start;
    size_t size;
  };

  void NewBlock(size_t atLeast);

  std::vector<Block> blocks_;
  std::vector<std::pair<const void*, std::unique_ptr<Owned>>> pools_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  size_t nextBlock_ = kFirstBlock;
};

template <class P>
P& ParseArena::Pool() {
  for (const auto& [key, pool] : pools_)
    if (key == &kPoolKey<P>) return static_cast<P&>(*pool);
  auto made = std::make_unique<P>(*this);
  P& pool = *made;
  pools_.emplace_back(&kPoolKey<P>, std::move(made));
  return pool;
}

// Objects of type T, each with the runtime's reference-count record R (antlr::ASTRef for tree
// nodes, antlr::TokenRef for tokens) beside it, made in runs carved from an arena. The pool
// keeps one count of every record for itself, so no runtime reference ever drops the last one
// and deletes an object or its record through the heap: the references only count. The pool
// destroys its objects when it ends, in the order made, without following any links between
// them. An object whose record counts only the pool is referenced by nothing and may be
// taken again.
template <class T, class R>
class CountedPool : public ParseArena::Owned {
 public:
  explicit CountedPool(ParseArena& arena) : arena_(arena) {}
  ~CountedPool() override {
    for (size_t i = 0; i < made_; ++i) ObjectOf(SlotAt(i))->~T();
    // The records own nothing but their count: their destructors, which would delete the
    // object through the heap, are not run.
  }
  CountedPool(const CountedPool&) = delete;
  CountedPool& operator=(const CountedPool&) = delete;

  // A new T(args...) whose record holds the pool's count.
  template <class... Args>
  T* Make(Args&&... args) {
    if (made_ % kRun == 0) runs_.push_back(static_cast<Slot*>(arena_.Allocate(sizeof(Slot) * kRun)));
    Slot& slot = SlotAt(made_);
    T* object = new (slot.object) T(std::forward<Args>(args)...);
    // The record makes itself the object's record, counting one reference: the pool's.
    new (slot.record) R(object);
    ++made_;
    return object;
  }

  // An object referenced by nothing but the pool, looked for among the next few in a round
  // through the objects in the order made; null when those are all still referenced.
  T* Unreferenced() {
    for (int tries = 0; tries < kTries && made_; ++tries) {
      if (cursor_ >= made_) cursor_ = 0;
      Slot& slot = SlotAt(cursor_++);
      if (RecordOf(slot)->count == 1) return ObjectOf(slot);
    }
    return nullptr;
  }

 private:
  struct Slot {
    alignas(R) unsigned char record[sizeof(R)];
    alignas(T) unsigned char object[sizeof(T)];
  };
  // Slots per run: a power of two, at most a page, so that a small parse touches few pages.
  static constexpr size_t kRun = [] {
    size_t n = 1;
    while (n * 2 * sizeof(Slot) <= 4096) n *= 2;
    return n;
  }();
  static constexpr int kTries = 4;
  static_assert(alignof(Slot) <= alignof(void*), "the parse arena aligns for pointers");

  Slot& SlotAt(size_t i) { return runs_[i / kRun][i % kRun]; }
  static T* ObjectOf(Slot& slot) { return std::launder(reinterpret_cast<T*>(slot.object)); }
  static R* RecordOf(Slot& slot) { return std::launder(reinterpret_cast<R*>(slot.record)); }

  ParseArena& arena_;
  std::vector<Slot*> runs_;
  size_t made_ = 0;
  size_t cursor_ = 0;  // where Unreferenced looks next
};

}  // namespace numora
