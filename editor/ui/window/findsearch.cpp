/*
 * Tests single table cells against the find panel's criteria, and replaces text with the same case
 * rule. CellMatcher reads which columns the view hides once, at construction. When the view shows
 * the editor's own table, it reads that table's text cells in place; every other cell goes through
 * the model's display data. The matcher keeps the criteria and the view by reference, so it must
 * not outlive either of them.
 */
#include "findsearch.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QStringView>
#include <QVariant>

#include "tableitemmodel.h"

namespace dk::gridedit::ui {

QString ReplacedText(QString text, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity caseSensitivity) {
  // An empty find would put the replacement between every two characters; FindWidget::replacedText
  // refuses an empty find before it gets here.
  return text.replace(find, replacement, caseSensitivity);
}

CellMatcher::CellMatcher(const FindCriteria& criteria, const QTableView& view)
    : m_criteria(criteria),
      m_view(view),
      m_model(view.model()),
      m_case(criteria.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) {
  const int columns = m_model ? m_model->columnCount() : 0;
  // m_table stays null for any other model, so every cell of such a model takes the general path
  // in matches.
  if (const auto* table = qobject_cast<const VarListTableModel*>(m_model)) m_table = &table->core();
  m_hidden.resize(columns);
  for (int c = 0; c < columns; ++c) m_hidden[c] = view.isColumnHidden(c);
}

QString CellMatcher::text(int row, int column) const {
  return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

bool CellMatcher::matches(int row, int column) const {
  // A hidden column, or one beyond the snapshot taken at construction, never matches, so columns
  // added after construction are skipped.
  if (!m_model || column < 0 || column >= m_hidden.size() || m_hidden[column]) return false;
  // A text cell of the editor's table is compared where it lies; a text is never null, and a
  // range search wants numbers, so both go the general way.
  if (m_table && !m_criteria.inSelection && !m_criteria.inRange) {
    const std::u16string* text = m_table->displayText(row, column);
    // A null or empty in-place text falls through to the general path below instead of being
    // decided here.
    if (text && !text->empty()) {
      const QStringView cell(text->data(), static_cast<qsizetype>(text->size()));
      if (m_criteria.matchEntireCell) return cell.compare(m_criteria.findText, m_case) == 0;
      return cell.contains(m_criteria.findText, m_case);
    }
  }
  const QModelIndex index = m_model->index(row, column);
  const QVariant value = m_model->data(index, Qt::DisplayRole);
  if (value.isNull()) return false;
  if (m_criteria.inSelection) {
    const QItemSelectionModel* selection = m_view.selectionModel();
    if (!selection || !selection->isSelected(index)) return false;
  }
  if (m_criteria.inRange) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Example: a minimum of 0 and a maximum of 10 match a cell showing 7.5 and 10, but not "abc",
    // whose conversion fails.
    return ok && m_criteria.minimum <= number && number <= m_criteria.maximum;
  }
  const QString cell = value.toString();
  if (m_criteria.matchEntireCell) return cell.compare(m_criteria.findText, m_case) == 0;
  return cell.contains(m_criteria.findText, m_case);
}

}  // namespace dk::gridedit::ui
