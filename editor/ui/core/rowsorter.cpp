// Sorting a column's rows: numbers by a radix sort of their bits, texts by a stable sort.
#include "rowsorter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace dk::gridedit {

namespace {

// A number as an unsigned number of the same order (-0 as 0): negatives, larger magnitudes
// lower, below the positives; descending is the reverse of that.
uint64_t OrderedBits(double number, bool ascending) {
  const double key = number == 0 ? 0.0 : number;
  uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  bits = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
  return ascending ? bits : ~bits;
}

}  // namespace

bool RowSorter::sortsByNumber(const PropertyInfo& info) {
  const EditorKind kind = info.editorKind();
  return kind == EditorKind::Integer || kind == EditorKind::PositiveInteger ||
         kind == EditorKind::Float || info.isHex();
}

void RowSorter::start(int32_t rows, bool byNumber, bool hex) {
  m_byNumber = byNumber;
  m_hex = hex;
  const auto n = static_cast<std::size_t>(rows);
  if (byNumber) {
    m_keyOfRow.resize(n);
  } else {
    m_textKeys.resize(n);
  }
}

std::vector<int32_t> RowSorter::order(bool ascending) {
  return m_byNumber ? numberOrder(ascending) : textOrder(ascending);
}

std::vector<int32_t> RowSorter::numberOrder(bool ascending) {
  const auto n = static_cast<int32_t>(m_keyOfRow.size());
  std::vector<int32_t> permutation;
  permutation.reserve(m_keyOfRow.size());
  std::vector<int32_t> nanRows;
  m_from.clear();
  for (int32_t row = 0; row < n; ++row) {
    const double key = m_keyOfRow[static_cast<std::size_t>(row)];
    if (std::isnan(key)) {
      nanRows.push_back(row);
    } else {
      m_from.push_back({OrderedBits(key, ascending), row});
    }
  }
  radixSort();
  for (const Entry& entry : m_from) permutation.push_back(entry.row);
  permutation.insert(permutation.end(), nanRows.begin(), nanRows.end());
  return permutation;
}

std::vector<int32_t> RowSorter::textOrder(bool ascending) {
  auto before = [ascending](const std::pair<std::u16string, int32_t>& a,
                            const std::pair<std::u16string, int32_t>& b) {
    return ascending ? a.first < b.first : b.first < a.first;
  };
  std::stable_sort(m_textKeys.begin(), m_textKeys.end(), before);
  std::vector<int32_t> permutation;
  permutation.reserve(m_textKeys.size());
  for (const auto& key : m_textKeys) permutation.push_back(key.second);
  // The texts are a copy of the column: not kept for the next sort.
  std::vector<std::pair<std::u16string, int32_t>>().swap(m_textKeys);
  return permutation;
}

// One pass per byte in which the keys differ, no comparisons.
void RowSorter::radixSort() {
  constexpr int kDigits = sizeof(uint64_t);
  const std::size_t n = m_from.size();
  if (n == 0) return;
  m_to.resize(n);
  std::array<std::array<uint32_t, 256>, kDigits> counts{};
  for (const Entry& entry : m_from) {
    for (int d = 0; d < kDigits; ++d) ++counts[std::size_t(d)][(entry.bits >> (8 * d)) & 0xff];
  }
  for (int d = 0; d < kDigits; ++d) {
    auto& count = counts[std::size_t(d)];
    // A digit that every key shares changes nothing.
    if (count[(m_from[0].bits >> (8 * d)) & 0xff] == n) continue;
    uint32_t offset = 0;
    for (uint32_t& c : count) {
      const uint32_t keysOfDigit = c;
      c = offset;
      offset += keysOfDigit;
    }
    for (const Entry& entry : m_from) m_to[count[(entry.bits >> (8 * d)) & 0xff]++] = entry;
    m_from.swap(m_to);
  }
}

}  // namespace dk::gridedit
