// Variable handles to rows: Fibonacci-hashed slots probed linearly.
#include "handlerowindex.h"

#include <algorithm>

namespace dk::gridedit {

// The shift keeps the product's top log2(size) bits: with 16 slots the shift is 60, so the slot is
// in 0..15.
std::size_t HandleRowIndex::firstSlot(uintptr_t handle) const {
  // Fibonacci hashing: the product's top bits spread handles that differ in any bit.
  return static_cast<std::size_t>((uint64_t(handle) * 0x9E3779B97F4A7C15ull) >> m_shift);
}

int32_t HandleRowIndex::find(uintptr_t handle) const {
  if (m_slots.empty()) return -1;
  const std::size_t mask = m_slots.size() - 1;
  // The probe always ends, because set keeps at least half of the slots free.
  for (std::size_t at = firstSlot(handle);; at = (at + 1) & mask) {
    const Slot& slot = m_slots[at];
    if (slot.row < 0) return -1;
    if (slot.handle == handle) return slot.row;
  }
}

void HandleRowIndex::set(uintptr_t handle, int32_t row) {
  // Grows before one more entry would pass half: with 16 slots and 8 entries, 2*9 = 18 > 16, so
  // the array becomes 32.
  if (2 * (m_count + 1) > m_slots.size()) grow(std::max<std::size_t>(16, 2 * m_slots.size()));
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t at = firstSlot(handle);; at = (at + 1) & mask) {
    Slot& slot = m_slots[at];
    if (slot.row < 0) {
      slot.handle = handle;
      ++m_count;
    } else if (slot.handle != handle) {
      continue;
    }
    slot.row = row;
    return;
  }
}

void HandleRowIndex::clear() {
  std::fill(m_slots.begin(), m_slots.end(), Slot{});
  m_count = 0;
}

void HandleRowIndex::reserve(std::size_t count) {
  // Picks the smallest power of two, at least 16, that is twice the count: 20 gives 16, then 32,
  // then 64.
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  if (slots > m_slots.size()) grow(slots);
}

void HandleRowIndex::grow(std::size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(m_slots);
  m_shift = 64;
  for (std::size_t n = slots; n > 1; n /= 2) --m_shift;
  // Reinserting counts every entry again; the new array is at least twice the old, so set never
  // grows during the rehash.
  m_count = 0;
  for (const Slot& slot : old) {
    if (slot.row >= 0) set(slot.handle, slot.row);
  }
}

}  // namespace dk::gridedit
