// What the find panel searches and in which order: the test of one cell against the panel's
// options, and the order in which Find Next and the collecting of all matches visit the cells.
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QVector>

class QTableView;

namespace dk::gridedit::ui {

// One cell of the table; row and column -1 when none.
struct FindCell {
  int row = -1;
  int column = -1;
  bool valid() const { return row >= 0 && column >= 0; }
  friend bool operator==(const FindCell& a, const FindCell& b) {
    return a.row == b.row && a.column == b.column;
  }
};

struct FindCriteria {
  QString findText;
  bool matchCase = false;
  bool matchEntireCell = false;
  bool inSelection = false;
  bool inRange = false;
  double minimum = 0;
  double maximum = 0;
};

}  // namespace dk::gridedit::ui
namespace dk::gridedit {
class SimpleItemModel;
}
namespace dk::gridedit::ui {

// text with every occurrence of find replaced by replacement, the letters compared as
// CellMatcher compares them, so that every cell counted as a match is replaced.
QString ReplacedText(QString text, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity caseSensitivity);

// Tests cells of one view against fixed criteria; which columns the view hides is read once,
// at construction, since a search pass does not change it.
class CellMatcher {
 public:
  CellMatcher(const FindCriteria& criteria, const QTableView& view);

  bool matches(int row, int column) const;
  // The cell's display text, as the replacement works on it.
  QString text(int row, int column) const;
  Qt::CaseSensitivity caseSensitivity() const { return m_case; }

 private:
  const FindCriteria& m_criteria;
  const QTableView& m_view;
  const QAbstractItemModel* m_model;
  // The editor's own table when the view shows one: its text cells are read in place.
  const SimpleItemModel* m_table = nullptr;
  Qt::CaseSensitivity m_case;
  QVector<bool> m_hidden;
};

// Visits, in Find Next's order, the cells of the search columns over rowCount rows and answers
// the first for which test is true (an invalid cell when there is none). Forward: rows upward,
// each row's columns in list order; back: rows downward, columns in reverse list order. From a
// valid find position the pass starts after it, wraps around past the end and tests the find
// position last; without one it runs once from the first row to the last, without wrapping.
template <typename Test>
FindCell VisitForFindNext(int rowCount, const QList<int>& columns, bool back, FindCell from,
                          Test&& test) {
  const int k = columns.size();
  if (rowCount <= 0 || k == 0) return {};
  auto columnAt = [&](int pos) { return back ? columns[k - 1 - pos] : columns[pos]; };
  auto rowAt = [&](int i) { return back ? rowCount - 1 - i : i; };
  auto testRow = [&](int row, int firstPos, int lastPos) -> FindCell {
    for (int pos = firstPos; pos <= lastPos; ++pos) {
      const int column = columnAt(pos);
      if (test(row, column)) return {row, column};
    }
    return {};
  };

  if (!from.valid() || from.row >= rowCount) {
    for (int i = 0; i < rowCount; ++i) {
      const FindCell found = testRow(rowAt(i), 0, k - 1);
      if (found.valid()) return found;
    }
    return {};
  }

  // The find position's place in the visiting order of a row; a column not searched (any
  // more) counts as coming before all, so that each cell is still visited once.
  int position = -1;
  for (int pos = 0; pos < k; ++pos) {
    if (columnAt(pos) == from.column) {
      position = pos;
      break;
    }
  }
  const int start = back ? rowCount - 1 - from.row : from.row;
  FindCell found = testRow(from.row, position + 1, k - 1);
  for (int step = 1; !found.valid() && step < rowCount; ++step) {
    found = testRow(rowAt((start + step) % rowCount), 0, k - 1);
  }
  if (!found.valid()) found = testRow(from.row, 0, position);
  return found;
}

// Every matching cell, rows upward and each row's columns in list order; with firstPerRow only
// the first match of each row.
template <typename Test>
QList<FindCell> CollectMatches(int rowCount, const QList<int>& columns, bool firstPerRow,
                               Test&& test) {
  QList<FindCell> found;
  for (int row = 0; row < rowCount; ++row) {
    for (int column : columns) {
      if (!test(row, column)) continue;
      found.append({row, column});
      if (firstPerRow) break;
    }
  }
  return found;
}

}  // namespace dk::gridedit::ui
