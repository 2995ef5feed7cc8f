// Variable handles to rows, open-addressed in one array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dk::gridedit {

// An entry allocates nothing of its own, and a reorder rewrites every entry's row in one pass
// over contiguous slots.
class HandleRowIndex {
 public:
  // The handle's row; -1 when it has none.
  int32_t find(uintptr_t handle) const;
  // Gives the handle the row (0 or more), as a new entry or over its old row.
  void set(uintptr_t handle, int32_t row);
  // Drops every entry; the room stays.
  void clear();
  void reserve(std::size_t count);
  // change(row) for every entry's row, by reference.
  template <typename Change>
  void forEachRow(Change&& change) {
    for (Slot& slot : m_slots) {
      if (slot.row >= 0) change(slot.row);
    }
  }

 private:
  struct Slot {
    uintptr_t handle = 0;
    int32_t row = -1;  // -1: a free slot
  };
  std::size_t firstSlot(uintptr_t handle) const;
  void grow(std::size_t slots);

  std::vector<Slot> m_slots;  // a power of two in size, at most half of it in use
  std::size_t m_count = 0;
  int m_shift = 64;
};

}  // namespace dk::gridedit
