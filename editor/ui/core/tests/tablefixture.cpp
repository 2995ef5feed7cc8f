#include "tablefixture.h"

#include <algorithm>

namespace dk::gridedit::testing {

namespace {

// Gives fixed answers to the PropertyHost queries. TableColumns builds its shared manager with
// this host.
class ColumnHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override {
    return {u"Network-Published", u"Single-Process"};
  }
  std::vector<std::u16string> otherFeaturePacks() override { return {u"Logging", u"Network"}; }
  std::vector<std::u16string> dataTypes() override { return {u"Double", u"Custom..."}; }
};

// Each byte becomes one UTF-16 unit, so only ASCII text keeps its characters.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

// Both statics are built on the first call and shared by every later test. The host is declared
// first, so it is destroyed after the manager that holds it.
const PropertyManager& TableColumns() {
  static ColumnHost host;
  static PropertyManager manager(host, Wide(std::string(EDITOR_CORE_FIXTURES) +
                                            "/table_columns.xml"));
  return manager;
}

// One number serves as both the item pointer and the variable key. HostStore keys all its maps by
// m_variable.
VariableInterface Var(uintptr_t handle) {
  VariableInterface variable;
  variable.m_projItem = reinterpret_cast<IdkProjectItem*>(handle);
  variable.m_variable = handle;
  return variable;
}

// Every unit at or above 0x80 becomes '?', so log lines stay single-byte: u"é" gives "?".
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

// Path and Name always come first, so test columns start at 2. Each leaf's ID is used as its ID,
// DisplayName and host Name, and its elements are spliced in raw before the Editor. For example,
// {"A", "<DefaultValue>1</DefaultValue>"} becomes column 2, with host name A.
std::string ColumnFile(std::initializer_list<std::pair<const char*, const char*>> leaves) {
  std::string xml =
      "<Columns><Property><ID>Path</ID><DisplayName>Path</DisplayName><Description/>"
      "<Name>Path</Name><DefaultValue>[disabled]</DefaultValue><Editor><Type>None</Type>"
      "</Editor></Property><Property><ID>Name</ID><DisplayName>Name</DisplayName>"
      "<Description/><Name>Name</Name><DefaultValue/><Editor><Type>String</Type></Editor>"
      "</Property>";
  for (const auto& [id, elements] : leaves) {
    xml += std::string("<Property><ID>") + id + "</ID><DisplayName>" + id +
           "</DisplayName><Description/><Name>" + id + "</Name>" + elements +
           "<Editor><Type>String</Type></Editor></Property>";
  }
  return xml + "</Columns>";
}

// ---- HostStore

std::vector<std::u16string> HostStore::hostTexts(uintptr_t handle) const {
  std::vector<std::u16string> texts;
  auto found = values.find(handle);
  // The result has one text per host name of TableColumns, in that order, whatever columns the
  // model uses. Any value missing for the handle or the name stays an empty string.
  for (const auto& name : TableColumns().hostNames()) {
    std::u16string text;
    if (found != values.end()) {
      auto value = found->second.find(name);
      if (value != found->second.end()) text = value->second;
    }
    texts.push_back(text);
  }
  return texts;
}

std::u16string HostStore::readProperty(const VariableInterface& variable,
                                       const std::u16string& name) {
  ++reads;
  // operator[] creates an empty entry for an unknown handle, so a read of it returns empty text.
  // The read is still counted.
  auto& v = values[variable.m_variable];
  auto found = v.find(name);
  return found == v.end() ? std::u16string() : found->second;
}

bool HostStore::writeProperty(const VariableInterface& variable, const std::u16string& name,
                              const std::u16string& text) {
  ++writes;
  // The text "refused" fails before anything is logged or stored, although writes is already
  // incremented.
  if (text == u"refused") return false;
  log.push_back("write " + std::to_string(variable.m_variable) + " " + Narrow(name) + "=" +
                Narrow(text));
  values[variable.m_variable][name] = text;
  return true;
}

bool HostStore::commitVariable(const VariableInterface& variable) {
  const uintptr_t h = variable.m_variable;
  // The hook runs before the refusal check, so it can change the model mid-commit, for example by
  // removing a row.
  if (duringCommit) duringCommit(h);
  if (refuseCommit && refuseCommit(h)) {
    log.push_back("refused " + std::to_string(h));
    // Refusal drops every uncommitted write of the variable by copying back its committed map.
    // That map is empty if the handle was never set.
    values[h] = committed[h];
    return false;
  }
  log.push_back("commit " + std::to_string(h));
  // The commit copies the whole staged map, not just the properties written since the last commit.
  committed[h] = values[h];
  return true;
}

void HostStore::refreshVariable(const VariableInterface& variable) {
  log.push_back("refresh " + std::to_string(variable.m_variable));
}

void HostStore::clearPendingRename(const VariableInterface& variable) {
  log.push_back("clear rename " + std::to_string(variable.m_variable));
}

// ---- RecordingUi

namespace {

// Holds a reference to RecordingUi::progressSteps, so steps from every session add into one count.
// It must not outlive that RecordingUi.
class StepCounter : public ProgressSession {
 public:
  explicit StepCounter(int& steps) : m_steps(steps) {}
  void step() override { ++m_steps; }

 private:
  int& m_steps;
};

}  // namespace

// Both arguments are ignored. Each call counts one opened session.
std::unique_ptr<ProgressSession> RecordingUi::openProgress(int32_t, void*) {
  ++progressOpened;
  return std::make_unique<StepCounter>(progressSteps);
}

// ---- RecordingListener

void RecordingListener::dataChanged(int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
  // A single cell logs as "data 2,3". A range such as (0,1,4,1) logs as "data 0,1-4,1".
  std::string e = "data " + std::to_string(r0) + "," + std::to_string(c0);
  if (r1 != r0 || c1 != c0) e += "-" + std::to_string(r1) + "," + std::to_string(c1);
  events.push_back(e);
}

void RecordingListener::beginInsertRows(int32_t first, int32_t last) {
  events.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
}

void RecordingListener::beginRemoveRows(int32_t first, int32_t last) {
  events.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
}

void RecordingListener::headerDataChanged(Orientation orientation, int32_t first, int32_t last) {
  events.push_back(std::string(orientation == Orientation::Vertical ? "vheader " : "hheader ") +
                   std::to_string(first) + "-" + std::to_string(last));
}

std::vector<std::string> RecordingListener::only(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& e : events) {
    // compare clamps to the event's length, so a shorter event simply fails to match. The prefix
    // "undo" keeps "undo on" and "undo off" but not "redo on".
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  }
  return out;
}

// ---- ScriptedSwitch and View

bool ScriptedSwitch::read(int32_t& out) {
  reads.fetch_add(1);
  // A count of 0 reports no switch. A positive count reports state and counts down one per read. A
  // negative count never changes, so state is reported for ever. For example, start(to, 2) gives
  // two reads of `to`, then 0.
  int32_t left = switching.load();
  if (left == 0) {
    out = 0;
    return true;
  }
  if (left > 0) switching.fetch_sub(1);
  out = state.load();
  return true;
}

void ScriptedSwitch::start(ThreadSwitch to, int32_t count) {
  // state is stored before switching, so a read that sees the new count also sees the new state.
  state = static_cast<int32_t>(to);
  switching = count;
}

bool View::isColumnHidden(int32_t column) const {
  return std::find(hidden.begin(), hidden.end(), column) != hidden.end();
}

// ---- TableTest

TableTest::TableTest() : TableTest(TableColumns()) {}

TableTest::TableTest(const PropertyManager& columns) {
  // The platform and switch source must be in place before the model is constructed.
  ui.bindGuiThread();
  SetUiPlatform(&ui);
  SetSwitchStateSource(&threadSwitch);
  model = std::make_unique<VarListTableModel>(columns, host, &view);
  view.model = model.get();
  model->setListener(&listener);
}

TableTest::~TableTest() {
  // The model goes first. runPending then delivers anything it posted while the platform is still
  // installed, and only after that are both globals cleared.
  model.reset();
  ui.runPending();
  SetSwitchStateSource(nullptr);
  SetUiPlatform(nullptr);
}

void TableTest::addRows(int count) {
  for (int i = 0; i < count; ++i) {
    // Handles continue from the row count: with 3 rows the next is 103, named "Var103". Its Count
    // is (103*7)%5 = 1 and its Enabled is "True", since 103 is odd.
    const uintptr_t h = 100 + uintptr_t(model->rowCount());
    const std::u16string n = Wide(std::to_string(h));
    host.set(h, {{u"Name", u"Var" + n},
                 {u"Units", u"m"},
                 {u"Count", Wide(std::to_string((h * 7) % 5))},
                 {u"Enabled", h % 2 ? u"True" : u"False"},
                 {u"Size", u"12.5"},
                 {u"Network:UseBuffering", u"True"},
                 {u"Network:BuffSize", u"32"},
                 {u"Logging:", u"False"},
                 {u"Secret", u"x"}});
    model->addVariable(Var(h), u"Var" + n, u"/Proj/Lib", host.hostTexts(h));
  }
  // Only the log, the write count and the listener events are reset. reads keeps counting.
  host.log.clear();
  host.writes = 0;
  listener.events.clear();
}

std::vector<std::u16string> TableTest::rowTexts(int32_t row) const {
  std::vector<std::u16string> texts;
  for (int32_t column = 0; column < model->columnCount(); ++column) {
    CellValue v = model->cellValue(row, column);
    // A null cell shows as "<null>", so it can be told apart from empty text.
    texts.push_back(v.isNull() ? u"<null>" : v.toText());
  }
  return texts;
}

std::u16string TableTest::text(int32_t row, int32_t column) const {
  CellValue v = model->cellValue(row, column);
  return v.isNull() ? u"<null>" : v.toText();
}

bool TableTest::edit(int32_t row, int32_t column, const std::u16string& value) {
  return model->setData(model->index(row, column), CellValue(value), kEditRole);
}

}  // namespace dk::gridedit::testing
