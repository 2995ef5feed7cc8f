// A plain grid of cell values with row and column headers, and the change notices that the
// window's item-model wrapper turns into its signals.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cellvalue.h"

namespace dk::gridedit {

// The item-data roles the table uses, with the GUI toolkit's numbers.
enum ItemRole : int32_t {
  kDisplayRole = 0,
  kEditRole = 2,
  kUserRole = 32,  // the cell's marking frame (an integer), kept for the views
};

enum class Orientation : int32_t { Horizontal = 1, Vertical = 2 };

// The GUI toolkit's item flags: selectable, editable and enabled.
inline constexpr int32_t kCellFlags = 35;

// A cell's place; an index outside the table is allowed and reads as nothing.
struct ModelIndex {
  int32_t row = -1;
  int32_t column = -1;
  bool isValid() const { return row >= 0 && column >= 0; }
  friend bool operator==(const ModelIndex&, const ModelIndex&) = default;
};

// Told of every change of a table, on the GUI thread, in the order of an item model's signals:
// rows are announced before they change and finished after. The defaults ignore the notice.
class TableModelListener {
 public:
  virtual ~TableModelListener() = default;
  // Cells in rows first..last and columns firstColumn..lastColumn changed.
  virtual void dataChanged(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                           int32_t lastColumn) {}
  virtual void beginInsertRows(int32_t first, int32_t last) {}
  virtual void endInsertRows() {}
  virtual void beginRemoveRows(int32_t first, int32_t last) {}
  virtual void endRemoveRows() {}
  virtual void beginResetModel() {}
  virtual void endResetModel() {}
  virtual void headerDataChanged(Orientation orientation, int32_t first, int32_t last) {}
  // The undo and redo stacks became non-empty (true) or empty (false).
  virtual void undoEnabled(bool enabled) {}
  virtual void redoEnabled(bool enabled) {}
};

// Reorders places 0..n-1 in place so that place i holds what place order[i] held (order is a
// permutation), one exchange of two places at a time: nothing is copied or allocated per place.
template <typename Exchange>
void PermuteInPlace(const std::vector<int32_t>& order, Exchange&& exchange) {
  std::vector<bool> placed(order.size(), false);
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (placed[start]) continue;
    placed[start] = true;
    std::size_t at = start;
    for (auto from = static_cast<std::size_t>(order[at]); from != start;
         from = static_cast<std::size_t>(order[from])) {
      exchange(at, from);
      placed[from] = true;
      at = from;
    }
  }
}

class SimpleItemModel {
 public:
  SimpleItemModel(int32_t columns, CellValue defaultValue, CellValue defaultUserValue);
  virtual ~SimpleItemModel();
  SimpleItemModel(const SimpleItemModel&) = delete;
  SimpleItemModel& operator=(const SimpleItemModel&) = delete;

  // The listener (may be null) that hears of the changes; not owned.
  void setListener(TableModelListener* listener) { m_listener = listener; }
  TableModelListener* listener() const { return m_listener; }

  ModelIndex index(int32_t row, int32_t column) const { return {row, column}; }
  int32_t rowCount() const { return static_cast<int32_t>(m_blockOfRow.size()); }
  int32_t columnCount() const { return m_columns; }
  // Display and edit roles: the cell's value; the user role: its user value; anything else,
  // or a place outside the table: null.
  CellValue data(const ModelIndex& index, int32_t role) const;
  // The index must lie in the table. Display and edit roles set the value, the user role the
  // user value; any other role is a failed internal check. Always true.
  virtual bool setData(const ModelIndex& index, const CellValue& value, int32_t role);
  // The display value in place, without a copy; null for a place outside the table.
  const CellValue* valueAt(int32_t row, int32_t column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns) return nullptr;
    return &cell(row, column);
  }
  // The display text of a text cell in place, without a copy; null for a place outside the
  // table or a cell that holds no text (null or a number). Searches read cells through it.
  const std::u16string* displayText(int32_t row, int32_t column) const {
    const CellValue* value = valueAt(row, column);
    return value ? value->textIfText() : nullptr;
  }
  CellValue headerData(int32_t section, Orientation orientation, int32_t role) const;
  bool setHeaderData(int32_t section, Orientation orientation, CellValue value, int32_t role);
  // Removes rows row..row+count-1 (those outside the table are ignored); the row headers keep
  // their places. Always true.
  bool removeRows(int32_t row, int32_t count);
  bool removeRow(int32_t row) { return removeRows(row, 1); }
  int32_t flags(const ModelIndex&) const { return kCellFlags; }
  // Appends a row of default cells and an empty row header.
  virtual void appendRow();

 protected:
  // The display value by reference (the place must lie in the table).
  const CellValue& cell(int32_t row, int32_t column) const {
    return blockCells(m_blockOfRow[static_cast<std::size_t>(row)])[column];
  }
  // visit(row, display value) for every row's cell of the column, in the order the rows'
  // cells lie in memory rather than in row order: a whole column read without scattered
  // reads, however the rows were reordered.
  template <typename Visit>
  void forEachInColumn(int32_t column, Visit&& visit) const {
    for (std::size_t block = 0; block < m_rowOfBlock.size(); ++block) {
      const int32_t row = m_rowOfBlock[block];
      if (row >= 0) visit(row, blockCells(static_cast<int32_t>(block))[column]);
    }
  }
  // Moves the rows' display values and row headers so that row i holds old row order[i]'s;
  // user values stay. order must be a permutation of the rows. One notice covers the block.
  void permuteRows(const std::vector<int32_t>& order);
  // The display value of a place in the table, taken over, with its change notice.
  void storeDisplayValue(const ModelIndex& index, CellValue&& value) {
    cellAt(index) = std::move(value);
    notifyDataChanged(index.row, index.column, index.row, index.column);
  }
  // A row's display values in place, by column (the row must lie in the table); they stay the
  // row's until rows are removed or reordered.
  CellValue* rowCells(int32_t row) {
    return blockCells(m_blockOfRow[static_cast<std::size_t>(row)]);
  }
  void notifyDataChanged(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                         int32_t lastColumn) {
    if (m_listener) m_listener->dataChanged(firstRow, firstColumn, lastRow, lastColumn);
  }

 private:
  // The display values of a row lie in a block of m_columns cells; room for blocks is
  // allocated kBlocksPerChunk at a time and stays where it is: rows are reordered by exchanging
  // their block numbers, and a removed row's block serves the next appended row. A block's
  // cells are made when the block is first used (by the row that then writes them), so that a
  // chunk's memory is not written twice.
  static constexpr int32_t kBlockShift = 8;
  static constexpr int32_t kBlocksPerChunk = 1 << kBlockShift;
  struct ChunkRoom {
    void operator()(CellValue* cells) const { ::operator delete(cells); }
  };
  CellValue* blockCells(int32_t block) const {
    return m_chunks[static_cast<std::size_t>(block >> kBlockShift)].get() +
           static_cast<std::size_t>(block & (kBlocksPerChunk - 1)) *
               static_cast<std::size_t>(m_columns);
  }
  CellValue& cellAt(const ModelIndex& index) {
    return blockCells(m_blockOfRow[static_cast<std::size_t>(index.row)])[index.column];
  }

  std::vector<std::unique_ptr<CellValue, ChunkRoom>> m_chunks;
  std::vector<int32_t> m_blockOfRow;
  // Per block made so far, the row whose values it holds; -1 for a free block.
  std::vector<int32_t> m_rowOfBlock;
  std::vector<int32_t> m_freeBlocks;
  // Per row, its user values only once one differs from the default.
  std::vector<std::unique_ptr<std::vector<CellValue>>> m_userValues;
  CellValue m_defaultValue;
  CellValue m_defaultUserValue;
  int32_t m_columns;
  std::vector<CellValue> m_horizontalHeaders;
  std::vector<CellValue> m_verticalHeaders;
  TableModelListener* m_listener = nullptr;
};

}  // namespace dk::gridedit
