// What the table-model, undo and deferral tests share: the test columns, a host store that
// stages writes until a commit, a platform that records what the window would show, a
// listener that records the change notices, and a scripted thread switch.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deferredevents.h"
#include "propertymanager.h"
#include "uiplatform.h"
#include "varlisttablemodel.h"

namespace dk::gridedit::testing {

// Column numbers of tests/fixtures/table_columns.xml.
enum Column : int32_t {
  kPath = 0, kName, kUnits, kCount, kEnabled, kSize, kBuffer, kUseBuffer, kPoints, kLogging,
  kSecret, kColumns
};

const PropertyManager& TableColumns();
VariableInterface Var(uintptr_t handle);
std::string Narrow(const std::u16string& text);

// A column file of Path, Name and text properties given as {ID, elements}: each property's
// host name is its ID, and its elements (its DefaultValue elements, say) come before its
// editor.
std::string ColumnFile(std::initializer_list<std::pair<const char*, const char*>> leaves);

class NoFeaturePacks : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {}; }
};

// The columns of a file that the test holds, with the errors their load reported.
struct FileColumns {
  explicit FileColumns(std::string file)
      : xml(std::move(file)),
        columns(featurePacks, &xml, true,
                [this](const std::u16string&, const std::u16string& message, const char*) {
                  errors.push_back(Narrow(message));
                }) {}
  NoFeaturePacks featurePacks;
  std::string xml;
  std::vector<std::string> errors;
  PropertyManager columns;
};

// The host's variables: writes change the variable at once; a commit makes them the project's
// (committed) or, when refused, puts the variable back as the project has it.
class HostStore : public ModelHost {
 public:
  using Values = std::map<std::u16string, std::u16string>;
  std::map<uintptr_t, Values> values;
  std::map<uintptr_t, Values> committed;
  std::vector<std::string> log;
  std::function<bool(uintptr_t)> refuseCommit;
  std::function<void(uintptr_t)> duringCommit;
  int writes = 0;
  int reads = 0;

  void set(uintptr_t handle, Values v) { values[handle] = committed[handle] = std::move(v); }
  std::vector<std::u16string> hostTexts(uintptr_t handle) const;

  std::u16string readProperty(const VariableInterface& variable,
                              const std::u16string& name) override;
  bool writeProperty(const VariableInterface& variable, const std::u16string& name,
                     const std::u16string& text) override;
  bool commitVariable(const VariableInterface& variable) override;
  void refreshVariable(const VariableInterface& variable) override;
  void clearPendingRename(const VariableInterface& variable) override;
};

class RecordingUi : public QueueUiPlatform {
 public:
  std::vector<std::string> warnings;
  std::vector<std::string> checks;
  std::vector<std::string> boxes;
  int progressOpened = 0;
  int progressSteps = 0;

  void warning(const std::string& text) override { warnings.push_back(text); }
  void checkFailed(const std::string& text) override { checks.push_back(text); }
  void warningBox(const std::u16string& title, const std::u16string& text) override {
    boxes.push_back(Narrow(title) + ": " + Narrow(text));
  }
  std::unique_ptr<ProgressSession> openProgress(int32_t maximum, void* view) override;
};

class RecordingListener : public TableModelListener {
 public:
  std::vector<std::string> events;
  void dataChanged(int32_t r0, int32_t c0, int32_t r1, int32_t c1) override;
  void beginInsertRows(int32_t first, int32_t last) override;
  void endInsertRows() override { events.push_back("inserted"); }
  void beginRemoveRows(int32_t first, int32_t last) override;
  void endRemoveRows() override { events.push_back("removed"); }
  void headerDataChanged(Orientation orientation, int32_t first, int32_t last) override;
  void undoEnabled(bool on) override { events.push_back(on ? "undo on" : "undo off"); }
  void redoEnabled(bool on) override { events.push_back(on ? "redo on" : "redo off"); }
  std::vector<std::string> only(const std::string& prefix) const;
};

// Reports a switch for the next `switching` reads (-1: for ever), then none.
class ScriptedSwitch : public SwitchStateSource {
 public:
  std::atomic<int32_t> state{0};
  std::atomic<int32_t> switching{0};
  std::atomic<int32_t> reads{0};
  bool read(int32_t& out) override;
  void start(ThreadSwitch to, int32_t reads);
};

class View : public ModelView {
 public:
  const VarListTableModel* model = nullptr;
  std::vector<int32_t> hidden;
  bool showsModel(const VarListTableModel* m) const override { return m == model; }
  bool isColumnHidden(int32_t column) const override;
};

// A GUI thread (the test's), the platform, the switch and a model with three variables.
class TableTest {
 public:
  TableTest();
  // A model of other columns.
  explicit TableTest(const PropertyManager& columns);
  ~TableTest();
  void addRows(int count);
  std::vector<std::u16string> rowTexts(int32_t row) const;
  std::u16string text(int32_t row, int32_t column) const;
  bool edit(int32_t row, int32_t column, const std::u16string& value);

  RecordingUi ui;
  ScriptedSwitch threadSwitch;
  HostStore host;
  View view;
  RecordingListener listener;
  std::unique_ptr<VarListTableModel> model;
};

}  // namespace dk::gridedit::testing
