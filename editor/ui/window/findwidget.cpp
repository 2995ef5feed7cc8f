/*
 * Builds the find-and-replace side panel for a table and runs its Find Next, Replace, Replace All
 * and Mark All commands through a FindTarget. The search columns come from the tree of property
 * names, with groups expanded to their member columns. Each command builds a fresh CellMatcher
 * from the current option boxes. Find Next walks the cells with VisitForFindNext, starting from
 * m_lastMatch, the cell it last found. Anything that changes what counts as a match, or moves rows
 * under that cell, clears m_lastMatch, so the next Find Next starts from the first row.
 */
#include "findwidget.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "findtarget.h"
#include "largerangespinbox.h"
#include "propertymanager.h"
#include "prompts.h"
#include "uiplatform.h"
#include "varprogressdialog.h"
#include "windowsettings.h"

namespace dk::gridedit::ui {

namespace {

// The length is passed explicitly, so the text is copied in full even if it holds null characters.
QString FromU16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}


QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The remembered options, in the order they are read and written.
struct Option {
  const char* key;
  // A pointer to member lets one table drive both loadSettings and saveSettings on whichever
  // widget they run for.
  QCheckBox* FindWidget::*box;
};
// In Range is not listed, so it is not remembered and starts unchecked in every new panel.
const Option kOptions[] = {
    {"TagSheet.matchCase", &FindWidget::m_matchCaseBox},
    {"TagSheet.inSelection", &FindWidget::m_inSelectionBox},
    {"TagSheet.matchEntireCell", &FindWidget::m_matchEntireCellBox},
    {"TagSheet.searchBack", &FindWidget::m_searchBackBox},
    {"TagSheet.markVariable", &FindWidget::m_markVariableBox},
};

QHBoxLayout* Row(QWidget* first, QWidget* second) {
  auto* row = new QHBoxLayout;
  row->addWidget(first);
  row->addWidget(second);
  return row;
}

}  // namespace

// The two handlers are called by hand because stateChanged fires only on a change, and the boxes
// start unchecked. treeSelectionChanged fills m_searchColumns from the root that fillSearchTree
// selected before the signal was connected.
FindWidget::FindWidget(FindTarget& target, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_target(target), m_settings(settings) {
  buildWidgets();
  inRangeCheckBoxChanged(Qt::Unchecked);
  inSelectionCheckBoxChanged(Qt::Unchecked);
  treeSelectionChanged();
  resetFind();
}

void FindWidget::buildWidgets() {
  setMaximumWidth(200);
  m_findNextButton = new QPushButton(QStringLiteral("Find Next"), this);
  m_replaceButton = new QPushButton(QStringLiteral("Replace"), this);
  m_replaceAllButton = new QPushButton(QStringLiteral("Replace All"), this);
  m_markAllButton = new QPushButton(QStringLiteral("Mark All"), this);
  m_findEdit = new QLineEdit(this);
  m_replaceEdit = new QLineEdit(this);
  m_minEdit = new LargeRangeSpinBox(this);
  m_maxEdit = new LargeRangeSpinBox(this);
  m_matchCaseBox = new QCheckBox(QStringLiteral("Match Case"), this);
  m_inSelectionBox = new QCheckBox(QStringLiteral("In Selection"), this);
  m_matchEntireCellBox = new QCheckBox(QStringLiteral("Match Entire Cell"), this);
  m_searchBackBox = new QCheckBox(QStringLiteral("Search Back"), this);
  m_inRangeBox = new QCheckBox(QStringLiteral("In Range"), this);
  m_markVariableBox = new QCheckBox(QStringLiteral("Mark Whole Variable"), this);
  m_searchTree = new QTreeWidget(this);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addLayout(Row(new QLabel(QStringLiteral("Find  "), this), m_findEdit));
  layout->addWidget(m_inRangeBox);
  auto* bounds = new QGridLayout;
  bounds->addWidget(new QLabel(QStringLiteral("          Min"), this), 0, 0);
  bounds->addWidget(m_minEdit, 0, 1);
  bounds->addWidget(new QLabel(QStringLiteral("          Max"), this), 1, 0);
  bounds->addWidget(m_maxEdit, 1, 1);
  layout->addLayout(bounds);
  layout->addSpacing(5);
  layout->addLayout(Row(new QLabel(QStringLiteral("Replace  "), this), m_replaceEdit));
  layout->addSpacing(5);
  layout->addLayout(Row(m_findNextButton, m_replaceButton));
  layout->addLayout(Row(m_markAllButton, m_replaceAllButton));
  layout->addSpacing(5);
  for (QCheckBox* box : {m_searchBackBox, m_inSelectionBox, m_matchCaseBox, m_matchEntireCellBox,
                         m_markVariableBox}) {
    layout->addWidget(box);
  }
  layout->addSpacing(5);
  layout->addWidget(new QLabel(QStringLiteral("Search In:"), this));
  layout->addWidget(m_searchTree);
  // The tree is filled before the connections below, so selecting its root here reaches no slot.
  fillSearchTree();

  connect(m_inRangeBox, &QCheckBox::stateChanged, this, &FindWidget::inRangeCheckBoxChanged);
  connect(m_inSelectionBox, &QCheckBox::stateChanged, this,
          &FindWidget::inSelectionCheckBoxChanged);
  connect(m_findNextButton, &QPushButton::clicked, this, &FindWidget::findNextButtonClicked);
  connect(m_replaceButton, &QPushButton::clicked, this, &FindWidget::replaceButtonClicked);
  connect(m_replaceAllButton, &QPushButton::clicked, this, &FindWidget::replaceAllButtonClicked);
  connect(m_markAllButton, &QPushButton::clicked, this, &FindWidget::markAllButtonClicked);
  connect(m_findEdit, &QLineEdit::returnPressed, this, &FindWidget::findNextButtonClicked);
  connect(m_replaceEdit, &QLineEdit::returnPressed, this, &FindWidget::replaceButtonClicked);
  connect(m_searchTree, &QTreeWidget::itemSelectionChanged, this,
          &FindWidget::treeSelectionChanged);

  // What changes the meaning of a match starts the next Find Next afresh; Search Back, In
  // Selection and the replacement text keep the find position.
  for (QLineEdit* edit : {m_findEdit, static_cast<QLineEdit*>(m_minEdit),
                         static_cast<QLineEdit*>(m_maxEdit)}) {
    connect(edit, &QLineEdit::textChanged, this, &FindWidget::resetFind);
  }
  for (QCheckBox* box : {m_inRangeBox, m_matchCaseBox, m_matchEntireCellBox, m_markVariableBox}) {
    connect(box, &QCheckBox::stateChanged, this, &FindWidget::resetFind);
  }
  connect(m_searchTree, &QTreeWidget::itemSelectionChanged, this, &FindWidget::resetFind);
}

void FindWidget::fillSearchTree() {
  m_searchTree->setHeaderHidden(true);
  // Column 1 is hidden and holds the property index as text, with -1 for the root;
  // treeSelectionChanged reads it back with toInt.
  m_searchTree->setColumnCount(2);
  m_searchTree->setColumnWidth(0, 200);
  m_searchTree->setColumnHidden(1, true);
  m_searchTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_searchTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* root = new QTreeWidgetItem(m_searchTree, {QStringLiteral("All Properties"),
                                                  QStringLiteral("-1")});
  const auto& properties = m_target.properties().properties();
  for (int column = 0; column < static_cast<int>(properties.size()); ++column) {
    const auto& property = *properties[column];
    // Only top-level properties that are not hidden go under the root; their members are added
    // recursively by addPropertyItem.
    if (property.parentId().empty() && !property.hidden()) addPropertyItem(root, column);
  }
  root->setExpanded(true);
  root->setSelected(true);
}

QTreeWidgetItem* FindWidget::addPropertyItem(QTreeWidgetItem* parent, int column) {
  const auto& property = m_target.properties().property(column);
  auto* item = new QTreeWidgetItem(parent, {FromU16(property.displayName()),
                                            QString::number(column)});
  // A hidden member is left out together with all of its own members.
  for (int32_t member : property.childIndexes()) {
    if (!m_target.properties().property(member).hidden()) addPropertyItem(item, member);
  }
  return item;
}

// Example: selecting group 2, whose members are 3 and 4, together with leaf 4 gives columns 3, 4.
// addSearchColumn expands the group, and the second 4 is skipped as a duplicate.
void FindWidget::treeSelectionChanged() {
  QList<int> chosen;
  for (const QTreeWidgetItem* item : m_searchTree->selectedItems()) {
    chosen.append(item->text(1).toInt());
  }
  // Sorting makes the expansion follow property index order rather than the order in which items
  // were selected; the root's -1 comes first.
  std::sort(chosen.begin(), chosen.end());
  m_searchColumns.clear();
  // With the root selected, every property index is searched, groups and hidden properties
  // included; CellMatcher still refuses columns that the view hides.
  if (chosen.contains(-1)) {
    const int count = static_cast<int>(m_target.properties().properties().size());
    for (int column = 0; column < count; ++column) m_searchColumns.append(column);
    return;
  }
  for (int column : chosen) addSearchColumn(column);
}

// A group adds its members' leaf columns in place of itself, depth first; a leaf already in the
// list is not added again.
void FindWidget::addSearchColumn(int column) {
  if (m_searchColumns.contains(column)) return;
  const auto& members = m_target.properties().property(column).childIndexes();
  if (members.empty()) {
    m_searchColumns.append(column);
    return;
  }
  for (int32_t member : members) addSearchColumn(member);
}

void FindWidget::inRangeCheckBoxChanged(int state) {
  // The handler goes on only for the two plain check states; a partial state returns without
  // touching the widgets.
  if (!UiCheck(state == Qt::Checked || state == Qt::Unchecked, "false")) return;
  const bool inRange = state == Qt::Checked;
  m_minEdit->setEnabled(inRange);
  m_maxEdit->setEnabled(inRange);
  // A range search replaces the text search, so the find box is disabled while the bounds are in
  // use.
  m_findEdit->setEnabled(!inRange);
}

void FindWidget::inSelectionCheckBoxChanged(int state) {
  if (!UiCheck(state == Qt::Checked || state == Qt::Unchecked, "false")) return;
  const bool inSelection = state == Qt::Checked;
  // Find Next and Replace are off under In Selection; Replace All and Mark All still run, and
  // CellMatcher then only accepts selected cells.
  m_findNextButton->setEnabled(!inSelection);
  m_replaceButton->setEnabled(!inSelection);
}

void FindWidget::resetFind() { m_lastMatch = FindCell(); }

void FindWidget::watchModel() {
  // Rows that move or go leave the find position on another variable, or on none.
  const QAbstractItemModel* model = m_target.view()->model();
  // Called at the start of every search, so a model newly set on the view is picked up then; the
  // same model keeps the find position.
  if (model == m_watchedModel) return;
  // Removes every connection from the old model to this widget, including the destroyed lambda
  // below.
  if (m_watchedModel) disconnect(m_watchedModel, nullptr, this, nullptr);
  m_watchedModel = model;
  resetFind();
  if (!model) return;
  connect(model, &QAbstractItemModel::rowsRemoved, this, &FindWidget::resetFind);
  connect(model, &QAbstractItemModel::rowsMoved, this, &FindWidget::resetFind);
  connect(model, &QAbstractItemModel::layoutChanged, this, &FindWidget::resetFind);
  connect(model, &QAbstractItemModel::modelReset, this, &FindWidget::resetFind);
  // The editor's table reorders its rows in place (sort, undo, redo) and says so beforehand.
  if (model->metaObject()->indexOfSignal("rowOrderMayChange()") >= 0) {
    connect(model, SIGNAL(rowOrderMayChange()), this, SLOT(resetFind()));
  }
  // Clearing the pointer means a later watchModel never disconnects from a destroyed object.
  connect(model, &QObject::destroyed, this, [this] { m_watchedModel = nullptr; });
}

// Focuses whichever input the In Range state leaves enabled, and selects the minimum's text so
// that typing replaces it.
void FindWidget::focusFind() {
  if (m_findEdit->isEnabled()) {
    m_findEdit->setFocus();
  } else if (m_minEdit->isEnabled()) {
    m_minEdit->setFocus();
    m_minEdit->selectAll();
  }
}

void FindWidget::loadSettings() {
  // If the view's model differs from the one watched, this also clears the find position.
  watchModel();
  for (const Option& option : kOptions) {
    // A missing key reads as False; the comparison ignores case, so "TRUE" also checks the box.
    const QString value =
        m_settings.readConfig(QLatin1String(option.key), QStringLiteral("False"));
    (this->*option.box)->setChecked(value.toLower() == QLatin1String("true"));
  }
}

void FindWidget::saveSettings() {
  for (const Option& option : kOptions) {
    m_settings.writeConfig(QLatin1String(option.key), (this->*option.box)->isChecked()
                                                          ? QStringLiteral("True")
                                                          : QStringLiteral("False"));
  }
}

FindCriteria FindWidget::criteria() const {
  FindCriteria c;
  c.findText = m_findEdit->text();
  c.matchCase = m_matchCaseBox->isChecked();
  c.matchEntireCell = m_matchEntireCellBox->isChecked();
  c.inSelection = m_inSelectionBox->isChecked();
  c.inRange = m_inRangeBox->isChecked();
  // A bound whose text is not a number counts as 0.
  c.minimum = m_minEdit->value();
  c.maximum = m_maxEdit->value();
  return c;
}

// The search starts from m_lastMatch, not from the view's current cell, so clicking elsewhere does
// not change where Find Next continues.
FindCell FindWidget::findNextMatch() {
  watchModel();
  const QTableView* view = m_target.view();
  if (!view->model()) return {};
  const FindCriteria c = criteria();
  // The matcher holds c and view by reference; both outlive it within this call.
  const CellMatcher matcher(c, *view);
  return VisitForFindNext(view->model()->rowCount(), m_searchColumns,
                          m_searchBackBox->isChecked(), m_lastMatch,
                          [&](int row, int column) { return matcher.matches(row, column); });
}

QList<FindCell> FindWidget::collectMatches() {
  watchModel();
  const QTableView* view = m_target.view();
  if (!view->model()) return {};
  const FindCriteria c = criteria();
  const CellMatcher matcher(c, *view);
  // With Mark Whole Variable, only the first match of each row is kept, because the whole row is
  // selected anyway.
  return CollectMatches(view->model()->rowCount(), m_searchColumns,
                        m_markVariableBox->isChecked(),
                        [&](int row, int column) { return matcher.matches(row, column); });
}

// clearFirst clears the selection and marks, makes the cell current without selecting it, and
// scrolls it into view. Without clearFirst, the cell is added to what is already selected.
void FindWidget::selectMatch(FindCell cell, bool clearFirst) {
  QTableView* view = m_target.view();
  QAbstractItemModel* model = view->model();
  QItemSelectionModel* selection = view->selectionModel();
  const QModelIndex index = model->index(cell.row, cell.column);
  if (clearFirst) {
    m_target.clearSelectionAndMarks();
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
  }
  if (m_markVariableBox->isChecked()) {
    // Marks the row from column 0 to the model's last column, whatever the search columns are.
    selection->select(QItemSelection(model->index(cell.row, 0),
                                     model->index(cell.row, model->columnCount() - 1)),
                      QItemSelectionModel::Select);
  } else {
    selection->select(index, QItemSelectionModel::Select);
  }
}

void FindWidget::findNextButtonClicked() {
  const FindCell found = findNextMatch();
  if (!found.valid()) {
    CurrentPrompts().information(this, tr("No Matches"), tr("There are no matches."));
    // Clearing after a pass with no result makes the next Find Next start from the first row
    // again.
    resetFind();
    return;
  }
  const QModelIndex current = m_target.view()->currentIndex();
  const FindCell currentCell{current.row(), current.column()};
  // The pass wrapped back to the previous match. Example: with a single match at (2,1), the first
  // click stores it; the second click tests every other cell and then (2,1) last. If the user is
  // still on that cell, it is the only match; otherwise it is selected again.
  if (found == m_lastMatch) {
    if (current.isValid() && found == currentCell) {
      CurrentPrompts().information(this, tr("No More Matches"), tr("There is only one match."));
      return;
    }
    selectMatch(found, true);
    return;
  }
  selectMatch(found, true);
  m_lastMatch = found;
}

// ok reports whether the cell can be given a new text. In Range sets the whole cell to the
// replacement. A text search replaces each occurrence: find "ab", replacement "X" and cell
// "abcAB", ignoring case, give "XcX".
QString FindWidget::replacedText(const CellMatcher& matcher, FindCell cell, bool& ok) const {
  ok = true;
  if (m_inRangeBox->isChecked()) return m_replaceEdit->text();
  // Replacing an empty text would put the replacement between every two characters.
  const QString find = m_findEdit->text();
  if (find.isEmpty()) {
    ok = false;
    return {};
  }
  return ReplacedText(matcher.text(cell.row, cell.column), find, m_replaceEdit->text(),
                      matcher.caseSensitivity());
}

// Replace acts only on the current cell, and only when it matches. Otherwise it behaves as Find
// Next, so the first click finds a cell and the second replaces it.
void FindWidget::replaceButtonClicked() {
  watchModel();
  QTableView* view = m_target.view();
  const QModelIndex current = view->currentIndex();
  const FindCriteria c = criteria();
  const CellMatcher matcher(c, *view);
  const FindCell cell{current.row(), current.column()};
  bool replaceable = false;
  QString text;
  if (current.isValid() && view->model() && matcher.matches(cell.row, cell.column)) {
    text = replacedText(matcher, cell, replaceable);
  }
  if (!replaceable) {
    findNextButtonClicked();
    return;
  }
  // A text the column refuses leaves the cell and the find position as they are.
  if (!m_target.isValidCellValue(cell.column, text)) {
    CurrentPrompts().information(this, tr("Invalid Value"),
                                 Quoted(text) + tr(" is not a valid value for this cell."));
    return;
  }
  m_target.replaceCell(cell, text);
  // After the edit, Find Next moves on from m_lastMatch to the following match.
  findNextButtonClicked();
}

// Collects every match and keeps those whose new text the column accepts. It asks before replacing
// only part of them, then hands them to the target as one undoable step.
void FindWidget::replaceAllButtonClicked() {
  const QList<FindCell> found = collectMatches();
  if (found.isEmpty()) {
    CurrentPrompts().information(this, tr("No Matches"), tr("No matches were found."));
    return;
  }
  const QString replacement = m_replaceEdit->text();
  const FindCriteria c = criteria();
  // A matcher built from the same criteria gives replacedText the case rule the matches were
  // collected with.
  const CellMatcher matcher(c, *m_target.view());
  // Each cell is checked with the text it would get, as a single Replace checks it.
  QList<FindCell> valid;
  for (const FindCell& cell : found) {
    bool replaceable = false;
    const QString text = replacedText(matcher, cell, replaceable);
    if (replaceable && m_target.isValidCellValue(cell.column, text)) valid.append(cell);
  }
  if (valid.isEmpty()) {
    CurrentPrompts().information(
        this, tr("Invalid Matches"),
        tr("Matches were found, but they cannot be replaced with") + QLatin1Char(' ') +
            Quoted(replacement));
    return;
  }
  if (valid.size() < found.size() &&
      !CurrentPrompts().confirm(nullptr, tr("Some Invalid Matches"),
                                tr("Not all matches can be replaced with") + QLatin1Char(' ') +
                                    Quoted(replacement) + tr(". Do you wish to continue?"),
                                tr("Replace Where Possible"))) {
    return;
  }
  // In Range passes the replacement as the fixed text for every cell. A text search passes the
  // find and replacement texts, so the target replaces occurrences with the same case rule.
  const bool kept =
      m_inRangeBox->isChecked()
          ? m_target.replaceAll(valid, replacement, QString(), QString(), matcher.caseSensitivity())
          : m_target.replaceAll(valid, QString(), m_findEdit->text(), replacement,
                                matcher.caseSensitivity());
  // No count is shown when the target did not keep the step.
  if (kept) {
    CurrentPrompts().information(this, tr("Matches"),
                                 tr("Made ") + QString::number(valid.size()) +
                                     tr(" replacements."));
  }
  m_target.view()->setFocus();
}

// Example: matches (3,2), (4,2), (4,5), (6,2) become the ranges (3,2)-(4,2), (4,5)-(4,5) and
// (6,2)-(6,2). Only neighbours in the found list that are one row apart in the same column join
// into one range.
void FindWidget::markAllButtonClicked() {
  QTableView* view = m_target.view();
  const QList<FindCell> found = collectMatches();
  if (found.isEmpty()) {
    CurrentPrompts().information(this, tr("Find"), tr("There are no more matches."));
    view->setFocus();
    return;
  }
  m_target.clearSelectionAndMarks();
  QAbstractItemModel* model = view->model();
  const int lastColumn = model->columnCount() - 1;
  const bool wholeRows = m_markVariableBox->isChecked();
  // One selection made of all matches and handed over at once: adding the cells one by one
  // would compare the growing selection with the old one at every cell.
  QItemSelection marked;
  {
    // The block limits the progress dialog to building the ranges; it is destroyed before the
    // selection is handed over.
    VarProgressDialog progress(found.size(), view);
    int runStart = 0;
    for (int i = 0; i < found.size(); ++i) {
      progress.step();
      const FindCell& cell = found[i];
      // Matches of one column in consecutive rows (or whole rows) make one range.
      const bool continues =
          i + 1 < found.size() && found[i + 1].row == cell.row + 1 &&
          (wholeRows || found[i + 1].column == cell.column);
      if (continues) continue;
      const FindCell& first = found[runStart];
      marked.append(QItemSelectionRange(
          model->index(first.row, wholeRows ? 0 : first.column),
          model->index(cell.row, wholeRows ? lastColumn : cell.column)));
      runStart = i + 1;
    }
  }
  // Select adds to an empty selection, since clearSelectionAndMarks ran above.
  view->selectionModel()->select(marked, QItemSelectionModel::Select);
  view->setFocus();
}

}  // namespace dk::gridedit::ui
