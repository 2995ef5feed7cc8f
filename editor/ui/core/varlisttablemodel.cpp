// The variable table: rows of variables, the edit of a cell from the host write to its commit.
#include "varlisttablemodel.h"

#include <algorithm>

#include "celltext.h"
#include "deferredevents.h"
#include "groupcells.h"
#include "uiplatform.h"
#include "undoactions.h"

namespace dk::gridedit {

namespace {

const std::u16string& EmptyText() {
  static const std::u16string empty;
  return empty;
}

bool NameEndsWithColon(const std::u16string& name) { return !name.empty() && name.back() == u':'; }

// Sets a flag while it lives; the flag gets its old value back after.
class RaisedFlag {
 public:
  explicit RaisedFlag(bool& flag) : m_flag(flag), m_old(flag) { flag = true; }
  ~RaisedFlag() { m_flag = m_old; }
  RaisedFlag(const RaisedFlag&) = delete;
  RaisedFlag& operator=(const RaisedFlag&) = delete;

 private:
  bool& m_flag;
  bool m_old;
};

}  // namespace

// The table as a dependent write reads and changes it.
class VarListTableModel::DependentLink final : public DependentCells {
 public:
  explicit DependentLink(VarListTableModel& model) : m_model(model) {}
  bool isNull(int32_t row, int32_t column) const override {
    return m_model.cell(row, column).isNull();
  }
  bool storeValue(const ModelIndex& index, CellValue&& value) override {
    return m_model.storeValue(index, std::move(value));
  }
  bool setFollowingCell(int32_t row, int32_t column, CellValue&& value) override {
    return m_model.setFollowingCell(row, column, std::move(value));
  }
  std::u16string hostText(int32_t row, const std::u16string& name) override {
    if (!m_model.isValidRow(row)) return {};
    return m_model.m_host.readProperty(m_model.m_vars.at(row), name);
  }

 private:
  VarListTableModel& m_model;
};

VarListTableModel::VarListTableModel(const PropertyManager& properties, ModelHost& host,
                                     ModelView* view)
    : SimpleItemModel(static_cast<int32_t>(properties.properties().size()), CellValue(),
                      CellValue(int64_t(0))),
      m_layout(properties),
      m_host(host),
      m_view(view),
      m_nonNullCounts(properties.properties().size(), 0),
      m_self(std::make_shared<VarListTableModel*>(this)) {
  for (int32_t column = 0; column < columnCount(); ++column) {
    std::u16string text = headerText(column);
    if (!propertyOf(column).childIds().empty()) text += u"\n...";
    setHeaderData(column, Orientation::Horizontal, CellValue(std::move(text)), kEditRole);
  }
}

VarListTableModel::~VarListTableModel() {
  clearHistory();
  DeferredActionEventDispatcher::dropEventsOf(this);
}

// ---- rows and variables

int32_t VarListTableModel::addVariable(const VariableInterface& variable,
                                       const std::u16string& name, const std::u16string& path,
                                       const std::vector<std::u16string>& values) {
  int32_t existing = rowOf(variable);
  if (existing >= 0) return existing;
  const RaisedFlag noDefer(m_noDefer);
  appendRow();
  const int32_t row = rowCount() - 1;
  m_vars.add(row, variable);
  renameVariableAt(variable, row, name);
  setVariablePathAt(variable, row, path);
  loadValuesAt(variable, row, values);
  return row;
}

bool VarListTableModel::containsVariable(const VariableInterface& variable) const {
  return m_vars.rowOf(variable) >= 0;
}

int32_t VarListTableModel::rowOf(const VariableInterface& variable) const {
  return m_vars.rowOf(variable);
}

VariableInterface VarListTableModel::variableAt(int32_t row) const {
  if (!UiCheck(isValidRow(row), "IsValidRow(m_vars, row)")) return {};
  return m_vars.at(row);
}

void VarListTableModel::renameVariable(const VariableInterface& variable,
                                       const std::u16string& name) {
  renameVariableAt(variable, -1, name);
}

void VarListTableModel::renameVariableAt(const VariableInterface& variable, int32_t hint,
                                         const std::u16string& name) {
  const int32_t row = m_vars.rowOf(variable, hint);
  if (!UiCheck(row >= 0, "m_rowIndex.contains(variable)")) return;
  setHeaderData(row, Orientation::Vertical, CellValue(name), kEditRole);
  // Showing the host's name is no rename: nothing is staged for the host (writing the name
  // would stage a rename, which would then have to be dropped again).
  {
    const RaisedFlag writesOff(m_removing);
    setCell(row, nameColumn(), CellValue(name));
  }
  clearHistory();
  m_host.clearPendingRename(variable);
}

void VarListTableModel::setVariablePath(const VariableInterface& variable,
                                        const std::u16string& path) {
  setVariablePathAt(variable, -1, path);
}

void VarListTableModel::setVariablePathAt(const VariableInterface& variable, int32_t hint,
                                          const std::u16string& path) {
  const int32_t row = m_vars.rowOf(variable, hint);
  if (!UiCheck(row >= 0, "m_rowIndex.contains(variable)")) return;
  setCell(row, pathColumn(), CellValue(path));
  clearHistory();
}

void VarListTableModel::loadValues(const VariableInterface& variable,
                                   const std::vector<std::u16string>& values) {
  loadValuesAt(variable, -1, values);
}

void VarListTableModel::loadValuesAt(const VariableInterface& variable, int32_t hint,
                                     const std::vector<std::u16string>& values) {
  if (m_committing) return;
  // As for removals: deferred edits first, while they can still write.
  DeferredActionEventDispatcher::flush();
  const int32_t row = m_vars.rowOf(variable, hint);
  if (!UiCheck(row >= 0, "m_rowIndex.contains(variable)")) return;
  {
    const RaisedFlag writesOff(m_removing);
    const VariableInfo rowInfo(row, this);
    std::u16string converted;
    // The row's cells, found again after every edit, which may carry out deferred work that
    // moves rows.
    CellValue* cells = nullptr;
    for (int32_t column = 0; column < columnCount(); ++column) {
      const auto at = static_cast<std::size_t>(column);
      const ColumnLayout::ColumnLoad& plan = m_layout.load(column);
      if (plan.load == ColumnLayout::Load::Skip) continue;
      if (!plan.neverDisabled && propertyOf(column).isDisabled(rowInfo)) continue;
      const std::u16string& text =
          m_layout.loadText(column, at < values.size() ? values[at] : EmptyText(), converted);
      if (plan.load == ColumnLayout::Load::Followed) {
        setEditValue(index(row, column), CellValue(text));
        cells = nullptr;
        continue;
      }
      // Nothing follows from such a cell and nothing is written while loading: the text goes
      // into the cell in place.
      if (!cells) cells = rowCells(row);
      CellValue& now = cells[at];
      const std::u16string* nowText = now.textIfText();
      if (nowText && SameChars(*nowText, text)) continue;
      if (now.isNull()) ++m_nonNullCounts[at];
      now.setText(text);
      notifyDataChanged(row, column, row, column);
    }
  }
  clearHistory();
}

void VarListTableModel::reloadRow(int32_t row) {
  if (!isValidRow(row)) return;
  const VariableInterface variable = m_vars.at(row);
  std::vector<std::u16string> values;
  values.reserve(static_cast<std::size_t>(columnCount()));
  for (int32_t column = 0; column < columnCount(); ++column) {
    const std::u16string& name = propertyOf(column).name();
    values.push_back(column == pathColumn() || name.empty() ? std::u16string()
                                                            : m_host.readProperty(variable, name));
  }
  const RaisedFlag writesOff(m_removing);
  for (int32_t column = 0; column < columnCount(); ++column) {
    if (column == pathColumn() || column == nameColumn()) continue;
    const PropertyInfo& info = propertyOf(column);
    if (!info.childIds().empty() || info.isDisabled(VariableInfo(row, this))) continue;
    setCell(row, column,
            CellValue(hostToDisplay(column, values[static_cast<std::size_t>(column)])));
  }
}

void VarListTableModel::removeVariable(const VariableInterface& variable) {
  const int32_t row = rowOf(variable);
  if (row >= 0) removeVariableRows({row});
}

void VarListTableModel::removeVariableRows(const std::vector<int32_t>& rows) {
  if (rows.empty()) return;
  // Edits deferred earlier reach the host first: once the rows are being removed, writes and
  // commits are off.
  DeferredActionEventDispatcher::flush();
  {
    const RaisedFlag writesOff(m_removing);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      const int32_t row = *it;
      if (!UiCheck(row >= 0 && row < rowCount(), "removeRow(row)")) continue;
      // The cells are emptied where they lie, which keeps the columns' counts of filled cells
      // right: no dependent or group cell follows from a row that goes, and nothing of its
      // variable is read from the host.
      for (int32_t column = 0; column < columnCount(); ++column) {
        storeValue(index(row, column), CellValue());
      }
      UiCheck(removeRow(row), "removeRow(row)");
      m_vars.erase(row);
    }
  }
  rebuildIndex(true);
  // Row headers keep their places: give the rows that moved up their own names again.
  int32_t first = *std::min_element(rows.begin(), rows.end());
  if (first < 0) first = 0;
  for (int32_t row = first; row < rowCount(); ++row) {
    setHeaderData(row, Orientation::Vertical,
                  nameColumn() >= 0 ? cellValue(row, nameColumn()) : CellValue(), kEditRole);
  }
}

void VarListTableModel::postRemoveProject(const std::u16string& projectName) {
  std::weak_ptr<VarListTableModel*> self = m_self;
  Ui().postToGuiThread([self, projectName] {
    if (auto model = self.lock()) (*model)->removeProject(projectName);
  });
}

void VarListTableModel::removeProject(const std::u16string& projectName) {
  const std::u16string prefix = u"/" + projectName + u"/";
  std::vector<int32_t> rows;
  for (int32_t row = 0; row < rowCount(); ++row) {
    std::u16string path = data(index(row, pathColumn()), kDisplayRole).toText();
    if (path.compare(0, prefix.size(), prefix) == 0) rows.push_back(row);
  }
  removeVariableRows(rows);
  if (!rows.empty()) clearHistory();
  if (rowCount() == 0 && m_close) m_close();
}

void VarListTableModel::rebuildIndex(bool clearHistoryToo) {
  m_vars.rebuildIndex();
  if (clearHistoryToo) clearHistory();
}

// ---- cells

bool VarListTableModel::setData(const ModelIndex& index, const CellValue& value, int32_t role) {
  if (role != kEditRole) return setDataInternal(index, value, role, false);
  return setEditValue(index, CellValue(value));
}

bool VarListTableModel::setEditValue(const ModelIndex& index, CellValue&& value) {
  const int32_t role = kEditRole;
  // While loading or removing nothing is committed, and nothing is deferred: late, their
  // writes would reach the host and, once rows have moved, other rows.
  if (m_removing) return editCell(index, std::move(value));
  const bool deferred = !m_noDefer && InSwitchToLoaderUI();
  if (deferred) return setDataInternal(index, std::move(value), role, true);
  // Earlier deferred work may move rows: the commit follows the variable, not the number.
  const bool named = isValidRow(index.row);
  const VariableInterface variable =
      named ? m_vars.at(index.row) : VariableInterface{};
  const bool ok = editCell(index, std::move(value));
  int32_t row = index.row;
  if (named && !(isValidRow(row) && m_vars.at(row).m_variable == variable.m_variable)) {
    row = rowOf(variable);
    if (row < 0) return ok;
  }
  return ok && commitRow(row);
}

bool VarListTableModel::setDataInternal(const ModelIndex& given, CellValue value, int32_t role,
                                        bool deferred) {
  if (role != kEditRole) return SimpleItemModel::setData(given, value, role);
  if (deferred && isValidRow(given.row)) {
    DeferredActionEventDispatcher::post(
        std::make_unique<SetDataEvent>(this, m_vars.at(given.row),
                                       given.column, std::move(value)),
        nullptr);
    return true;
  }
  return editCell(given, std::move(value));
}

bool VarListTableModel::editCell(const ModelIndex& given, CellValue&& value) {
  ModelIndex index = given;
  if (DeferredActionEventDispatcher::pendingCount() > 0) {
    const bool named = isValidRow(index.row);
    const VariableInterface variable =
        named ? m_vars.at(index.row) : VariableInterface{};
    DeferredActionEventDispatcher::flush();
    if (named) {
      index.row = rowOf(variable);
      // The variable went while earlier work was carried out: nothing is left to edit.
      if (index.row < 0) return true;
    }
  }
  if (!UiCheck(index.row >= 0 && index.row < rowCount() && index.column >= 0 &&
                   index.column < columnCount(),
               "index.isValid()")) {
    return false;
  }
  const CellValue& old = cell(index.row, index.column);
  if (old == value) return true;
  if (m_recording) m_changes.push_back({index.row, index.column, old});
  // The column is under update in this row until its dependents and group cell follow.
  const EditPath::Step step(m_editPath, index.row, index.column);
  const bool ok = dependentWrite(index, std::move(value));
  if (!propertyOf(index.column).parentId().empty()) updateGroupCell(index.row, index.column);
  return ok;
}

bool VarListTableModel::setCell(int32_t row, int32_t column, CellValue&& value) {
  return editCell(index(row, column), std::move(value));
}

bool VarListTableModel::setFollowingCell(int32_t row, int32_t column, CellValue&& value) {
  if (!m_editPath.isUnderWay(row, column)) {
    return setCell(row, column, std::move(value));
  }
  // The rules lead back to a column whose update is under way. Giving it the value it has
  // changes nothing; any other value would be followed round again and again: the cell keeps
  // the value this edit gave it.
  if (cell(row, column) != value) {
    const std::string report = m_editPath.cycleReport(column);
    if (!report.empty()) Ui().warning(report);
  }
  return true;
}

bool VarListTableModel::dependentWrite(const ModelIndex& index, CellValue&& value) {
  if (!isValidRow(index.row)) return true;
  if (propertyOf(index.column).dependents().empty()) return storeValue(index, std::move(value));
  DependentLink link(*this);
  return m_dependents.write(index, std::move(value), VariableInfo(index.row, this), link);
}

bool VarListTableModel::storeCell(const ModelIndex& index, CellValue value) {
  if (!UiCheck(index.row >= 0 && index.row < rowCount() && index.column >= 0 &&
                   index.column < columnCount(),
               "index.isValid()")) {
    return false;
  }
  return storeValue(index, std::move(value));
}

bool VarListTableModel::storeValue(const ModelIndex& index, CellValue&& value) {
  const PropertyInfo& info = propertyOf(index.column);
  // The path is where the project keeps the variable, not a property of it; group cells
  // summarise their members; a cleared cell is written only for a feature pack.
  const bool writes = !m_removing && isValidRow(index.row) && info.childIds().empty() &&
                      index.column != pathColumn() &&
                      (!value.isNull() || NameEndsWithColon(info.name()));
  std::u16string hostText;
  // A text that the column cannot turn into a host text fails before anything changes.
  if (writes && !displayToHost(index.column, value.toText(), hostText)) return false;

  auto& count = m_nonNullCounts[static_cast<std::size_t>(index.column)];
  CellValue& target = rowCells(index.row)[index.column];
  const bool wasNull = target.isNull();
  const bool isNull = value.isNull();
  if (wasNull != isNull) count += wasNull ? 1 : -1;
  CellValue old;
  if (writes) old = std::move(target);
  target = std::move(value);
  notifyDataChanged(index.row, index.column, index.row, index.column);
  if (!writes) return true;
  // The host may change the table meanwhile: from here on the cell is found by its place.
  if (m_host.writeProperty(m_vars.at(index.row), info.name(), hostText)) {
    return true;
  }
  // Refused: the table keeps showing what the host has.
  if (wasNull != isNull) count += wasNull ? -1 : 1;
  storeDisplayValue(index, std::move(old));
  return false;
}

bool VarListTableModel::commitRow(int32_t row) {
  if (m_removing || !isValidRow(row)) return true;
  const VariableInterface committed = m_vars.at(row);
  m_committing = true;
  const bool ok = m_host.commitVariable(committed);
  // The host may have moved rows meanwhile: the refresh is of the variable committed.
  if (ok) m_host.refreshVariable(committed);
  m_committing = false;
  return ok;
}

CellValue VarListTableModel::cellValue(int32_t row, int32_t column) const {
  return data(index(row, column), kEditRole);
}

bool VarListTableModel::isColumnEmpty(int32_t column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_nonNullCounts.size()) return true;
  return m_nonNullCounts[static_cast<std::size_t>(column)] == 0;
}

void VarListTableModel::updateGroupCell(int32_t row, int32_t column) {
  const int32_t group = propertyOf(column).parentIndex();
  if (!GroupCellsKept(m_layout, m_view, this, group)) return;
  setFollowingCell(row, group, GroupSummary(m_layout, VariableInfo(row, this), group));
}

void VarListTableModel::refreshGroupColumn(int32_t column) {
  if (propertyOf(column).childIds().empty()) return;
  for (int32_t child : propertyOf(column).childIndexes()) {
    if (child != column) refreshGroupColumn(child);
  }
  for (int32_t row = 0; row < rowCount(); ++row) {
    setCell(row, column, GroupSummary(m_layout, VariableInfo(row, this), column));
  }
}

void VarListTableModel::itemsChanged(ProjectNotices& notices, IdkProjectItem** items,
                                     uint32_t itemCount, IdkProjectItem** deleted,
                                     uint32_t deletedCount, IdkProjectItemChange** changes,
                                     uint32_t changeCount) {
  if (!notices.hasOpenEditor()) return;
  // The host's thread must not block while activation moves to the GUI thread.
  const bool noWait = InSwitchToQt();
  std::vector<IdkProjectItem*> itemList(items, items + (items ? itemCount : 0));
  std::vector<IdkProjectItem*> deletedList(deleted, deleted + (deleted ? deletedCount : 0));
  std::vector<IdkProjectItemChange*> changeList(changes, changes + (changes ? changeCount : 0));
  UiCheck(!(!deletedList.empty() && noWait), "!((deleted.size() > 0) && InSwitchToQt())");
  std::atomic<uint8_t> done{0};
  std::atomic<uint8_t>* wait = noWait ? nullptr : &done;
  DeferredActionEventDispatcher::post(
      std::make_unique<UpdateModelsEvent>(notices, std::move(itemList), std::move(deletedList),
                                          std::move(changeList), wait),
      wait);
}

bool VarListTableModel::applyDeferredEdit(const VariableInterface& variable, int32_t column,
                                          const CellValue& value) {
  const int32_t row = rowOf(variable);
  if (row < 0) return true;
  const ModelIndex at = index(row, column);
  if (!setDataInternal(at, value, kEditRole, false)) return false;
  const int32_t now = rowOf(variable);
  return now < 0 || commitRow(now);
}

bool VarListTableModel::setDataRecording(const ModelIndex& index, CellValue value,
                                         std::vector<ChangeRecord>& changes) {
  m_changes.clear();
  bool ok;
  {
    const RaisedFlag recording(m_recording);
    ok = setEditValue(index, std::move(value));
  }
  changes = std::move(m_changes);
  m_changes.clear();
  return ok;
}

// ---- ordering

void VarListTableModel::sort(int32_t column, int32_t order) {
  if (column < 0 || column >= columnCount()) return;
  const PropertyInfo& info = propertyOf(column);
  m_sorter.start(rowCount(), RowSorter::sortsByNumber(info), info.isHex());
  forEachInColumn(column,
                  [this](int32_t row, const CellValue& value) { m_sorter.add(row, value); });
  doAction(std::make_unique<SortAction>(this, m_sorter.order(order == 0)));
}

void VarListTableModel::applyRowOrder(const std::vector<int32_t>& order) {
  const int32_t n = rowCount();
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  bool permutation = order.size() == static_cast<std::size_t>(n);
  for (std::size_t i = 0; permutation && i < order.size(); ++i) {
    permutation = order[i] >= 0 && order[i] < n && !seen[static_cast<std::size_t>(order[i])];
    if (permutation) seen[static_cast<std::size_t>(order[i])] = true;
  }
  if (!UiCheck(permutation, "order is a permutation of the rows")) return;
  auto progress = Ui().openProgress(2 * n, m_view);
  for (int32_t i = 0; i < 2 * n; ++i) progress->step();
  permuteRows(order);
  m_vars.reorder(order, n);
}

void VarListTableModel::doAction(std::unique_ptr<UndoableAction> action) {
  m_history.doAction(std::move(action));
}

}  // namespace dk::gridedit
