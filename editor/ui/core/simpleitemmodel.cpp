/*
 * Keeps each row's display values in a fixed block of m_columns cells inside chunks that never
 * move, and maps rows to blocks through m_blockOfRow and blocks back to rows through m_rowOfBlock.
 * Reads, writes, removal and reordering all go through that map, so rows change place by
 * exchanging block numbers while their cells stay put. A removed row's block goes on m_freeBlocks,
 * and appendRow reuses the most recently freed block before it makes a new one. User values live
 * apart, per row, and only once a row has one that differs from the default. Each change is
 * announced to the listener, with begin and end notices around row insertion and removal.
 */
#include "simpleitemmodel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "uiplatform.h"

namespace dk::gridedit {

namespace {

// Display and edit roles name the same stored value: both read and write the cell itself.
bool IsValueRole(int32_t role) { return role == kDisplayRole || role == kEditRole; }

}  // namespace

// A negative column count becomes 0; the horizontal headers start as one empty text per column,
// while the vertical headers start empty and grow as rows are appended.
SimpleItemModel::SimpleItemModel(int32_t columns, CellValue defaultValue,
                                 CellValue defaultUserValue)
    : m_defaultValue(std::move(defaultValue)),
      m_defaultUserValue(std::move(defaultUserValue)),
      m_columns(columns < 0 ? 0 : columns),
      m_horizontalHeaders(static_cast<std::size_t>(m_columns), CellValue(u"")) {}

SimpleItemModel::~SimpleItemModel() {
  // Every counted block holds constructed cells, free ones included, because removal resets cells
  // to null rather than destroying them; each is destroyed here while m_chunks still owns the raw
  // memory that ChunkRoom releases afterwards.
  for (std::size_t block = 0; block < m_rowOfBlock.size(); ++block) {
    std::destroy_n(blockCells(static_cast<int32_t>(block)), m_columns);
  }
}

CellValue SimpleItemModel::data(const ModelIndex& index, int32_t role) const {
  if (index.row < 0 || index.row >= rowCount() || index.column < 0 ||
      index.column >= m_columns) {
    // A place outside the table yields a null value rather than failing.
    return {};
  }
  if (IsValueRole(role)) return cell(index.row, index.column);
  if (role == kUserRole) {
    // A row with no user-value vector has every user value equal to the default.
    const auto& userValues = m_userValues[static_cast<std::size_t>(index.row)];
    return userValues ? (*userValues)[static_cast<std::size_t>(index.column)]
                      : m_defaultUserValue;
  }
  return {};
}

bool SimpleItemModel::setData(const ModelIndex& index, const CellValue& value, int32_t role) {
  if (!UiCheck(index.row >= 0 && index.row < rowCount() && index.column >= 0 &&
                   index.column < m_columns,
               "index.isValid()")) {
    // An index outside the table fails the internal check and changes nothing; the call still
    // returns true.
    return true;
  }
  const auto column = static_cast<std::size_t>(index.column);
  if (IsValueRole(role)) {
    cellAt(index) = value;
  } else if (role == kUserRole) {
    auto& userValues = m_userValues[static_cast<std::size_t>(index.row)];
    if (!userValues) {
      // Writing the default into a row that has no vector leaves the row without one, since reads
      // already give the default; the change notice is still sent.
      if (value == m_defaultUserValue) {
        notifyDataChanged(index.row, index.column, index.row, index.column);
        return true;
      }
      // The row's first differing user value allocates one default-filled entry per column, and
      // then only the written column is overwritten.
      userValues = std::make_unique<std::vector<CellValue>>(static_cast<std::size_t>(m_columns),
                                                             m_defaultUserValue);
    }
    (*userValues)[column] = value;
  } else {
    // An unknown role writes nothing, but it still reaches the change notice below.
    UiCheck(false, "false");
  }
  notifyDataChanged(index.row, index.column, index.row, index.column);
  return true;
}

CellValue SimpleItemModel::headerData(int32_t section, Orientation orientation,
                                      int32_t role) const {
  // Headers answer only the display and edit roles; any other role, or a section outside the
  // header list, gives null.
  if (!IsValueRole(role)) return {};
  const auto& headers =
      orientation == Orientation::Horizontal ? m_horizontalHeaders : m_verticalHeaders;
  if (section < 0 || static_cast<std::size_t>(section) >= headers.size()) return {};
  return headers[static_cast<std::size_t>(section)];
}

bool SimpleItemModel::setHeaderData(int32_t section, Orientation orientation, CellValue value,
                                    int32_t role) {
  // A wrong role fails the check, but the value is still stored below.
  UiCheck(IsValueRole(role), "role == Qt::EditRole || role == Qt::DisplayRole");
  auto& headers =
      orientation == Orientation::Horizontal ? m_horizontalHeaders : m_verticalHeaders;
  // A section beyond the header list is ignored, and no notice is sent.
  if (section < 0 || static_cast<std::size_t>(section) >= headers.size()) return true;
  headers[static_cast<std::size_t>(section)] = std::move(value);
  // The views show headers from their own cache: tell them, or a renamed row keeps its name.
  if (m_listener) m_listener->headerDataChanged(orientation, section, section);
  return true;
}

bool SimpleItemModel::removeRows(int32_t row, int32_t count) {
  int32_t first = row < 0 ? 0 : row;
  // Clamps the range to the table: row -2 with count 5 gives first 0 and last 2, which is then
  // capped at rowCount()-1; a count of 0 or less gives last = row-1, which is an empty range.
  int32_t last = count > 0 ? row + count - 1 : row - 1;
  if (last >= rowCount()) last = rowCount() - 1;
  if (first > last) return true;
  if (m_listener) m_listener->beginRemoveRows(first, last);
  // Each removed row's block is reset to null cells, marked free with -1 and pushed on the free
  // list; its cells stay constructed for later reuse.
  for (int32_t row = first; row <= last; ++row) {
    const int32_t block = m_blockOfRow[static_cast<std::size_t>(row)];
    CellValue* cells = blockCells(block);
    // The values go with the row; the block waits, empty, for the next appended row.
    std::fill(cells, cells + m_columns, CellValue());
    m_rowOfBlock[static_cast<std::size_t>(block)] = -1;
    m_freeBlocks.push_back(block);
  }
  // Erasing the same range from both per-row lists keeps them aligned.
  m_blockOfRow.erase(m_blockOfRow.begin() + first, m_blockOfRow.begin() + last + 1);
  m_userValues.erase(m_userValues.begin() + first, m_userValues.begin() + last + 1);
  // Rows after the removed range have moved up, so each of their blocks gets its new row number;
  // blocks of rows before first are unchanged.
  for (std::size_t row = static_cast<std::size_t>(first); row < m_blockOfRow.size(); ++row) {
    m_rowOfBlock[static_cast<std::size_t>(m_blockOfRow[row])] = static_cast<int32_t>(row);
  }
  // Headers keep their places; those past the last row are of no row any more.
  if (m_verticalHeaders.size() > m_blockOfRow.size()) m_verticalHeaders.resize(m_blockOfRow.size());
  if (m_listener) m_listener->endRemoveRows();
  return true;
}

void SimpleItemModel::appendRow() {
  // The new row's index is the current row count, and the views are told of it before any list
  // grows.
  const int32_t row = rowCount();
  if (m_listener) m_listener->beginInsertRows(row, row);
  int32_t block;
  // A freed block is reused last in, first out, and its null cells are refilled with the default
  // value.
  if (!m_freeBlocks.empty()) {
    block = m_freeBlocks.back();
    m_freeBlocks.pop_back();
    CellValue* cells = blockCells(block);
    std::fill(cells, cells + m_columns, m_defaultValue);
  } else {
    block = static_cast<int32_t>(m_rowOfBlock.size());
    // A block number splits into its chunk (block >> 8) and its place in that chunk (block & 255),
    // so a new chunk of room for 256 blocks is needed exactly when the next block number is a
    // multiple of 256; block 256, for example, starts chunk 1.
    if (block % kBlocksPerChunk == 0) {
      // Raw memory only: no CellValue is made here, and if the push_back throws, room still owns
      // the memory and frees it.
      std::unique_ptr<CellValue, ChunkRoom> room(static_cast<CellValue*>(
          ::operator new(sizeof(CellValue) * static_cast<std::size_t>(kBlocksPerChunk) *
                         static_cast<std::size_t>(m_columns))));
      m_chunks.push_back(std::move(room));
    }
    // Counted as made only once its cells are: the destructor destroys the counted blocks.
    // A null default is made as such, without copying it cell by cell.
    if (m_defaultValue.isNull()) {
      std::uninitialized_value_construct_n(blockCells(block), m_columns);
    } else {
      std::uninitialized_fill_n(blockCells(block), m_columns, m_defaultValue);
    }
    // The block is counted only after its cells exist; if counting throws, its cells are destroyed
    // here, because the destructor never reaches an uncounted block.
    try {
      m_rowOfBlock.push_back(-1);
    } catch (...) {
      std::destroy_n(blockCells(block), m_columns);
      throw;
    }
  }
  // The block and the row are linked both ways, and m_userValues gets a null entry, which means
  // all user values are the default.
  m_rowOfBlock[static_cast<std::size_t>(block)] = row;
  m_blockOfRow.push_back(block);
  m_userValues.emplace_back();
  // Headers are as many as rows: one more, made in place.
  if (m_verticalHeaders.size() + 1 == m_blockOfRow.size()) {
    m_verticalHeaders.emplace_back(u"");
  } else {
    // Otherwise the headers are resized to the row count, padded with empty texts.
    m_verticalHeaders.resize(m_blockOfRow.size(), CellValue(u""));
  }
  if (m_listener) m_listener->endInsertRows();
}

void SimpleItemModel::permuteRows(const std::vector<int32_t>& order) {
  // Only block numbers and vertical headers move, and the cells stay where they lie in memory, so
  // a reorder costs one exchange per moved row whatever the column count.
  const std::size_t n = m_blockOfRow.size();
  // The headers are padded to the row count first so that every exchange below has both of its
  // places.
  m_verticalHeaders.resize(n, CellValue(u""));
  PermuteInPlace(order, [this](std::size_t a, std::size_t b) {
    std::swap(m_blockOfRow[a], m_blockOfRow[b]);
    std::swap(m_verticalHeaders[a], m_verticalHeaders[b]);
  });
  // The reverse map is rebuilt for every row afterwards: with order {2, 0, 1}, row 0 gets old row
  // 2's block, and that block's entry becomes 0.
  for (std::size_t row = 0; row < n; ++row) {
    m_rowOfBlock[static_cast<std::size_t>(m_blockOfRow[row])] = static_cast<int32_t>(row);
  }
  // An empty table sends nothing; otherwise one data notice covers every cell and one header
  // notice covers every row header, instead of one notice per row.
  if (n == 0 || !m_listener) return;
  // With no columns there is no cell range to report, so only the header notice is sent.
  if (m_columns > 0) m_listener->dataChanged(0, 0, int32_t(n) - 1, m_columns - 1);
  m_listener->headerDataChanged(Orientation::Vertical, 0, int32_t(n) - 1);
}

}  // namespace dk::gridedit
