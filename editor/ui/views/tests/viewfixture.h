// The view tests' fixture: a column file with every kind of editor, a group with a nested
// group, a host that records what the table writes, and a shown table of a few variables.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QObject>

#include "propertymanager.h"
#include "propertyselectordelegate.h"
#include "tableitemmodel.h"
#include "uiplatform.h"
#include "varlisttablemodel.h"
#include "varlisttableview.h"
#include "viewservices.h"

namespace dk::gridedit::ui::testing {

// The columns, in the column file's order.
enum Column : int {
  // Each value is the column's index. Alarm is a group with High and Low, Limits is a group nested
  // inside it with Max, and kColumnCount is the count rather than a column.
  kPath, kName, kMode, kCount, kLevel, kGain, kEnabled, kAddr, kDataType, kScript,
  kAlarm, kHi, kLo, kLimits, kMax, kFixed, kPower, kNote, kColumnCount
};

// There is one Property per enum entry, in the same order, and between them every editor type.
// Gain's Mode="Off" default disables it for Off rows. Note is always disabled. Address is shown in
// hex. Script's button runs pick.vi.
inline const char kColumnFile[] = R"(<Columns>
  <Property><ID>Path</ID><DisplayName>Path</DisplayName><Description>d</Description>
    <Name>Path</Name><DefaultValue>[disabled]</DefaultValue><Editor><Type>None</Type></Editor></Property>
  <Property><ID>Name</ID><DisplayName>Name</DisplayName><Description>d</Description>
    <Name>Name</Name><DefaultValue></DefaultValue><Editor><Type>String</Type></Editor></Property>
  <Property><ID>Mode</ID><DisplayName>Mode</DisplayName><Description>d</Description>
    <Name>mode</Name><DefaultValue>Low</DefaultValue>
    <Editor><Type>List</Type><ListItem>Low</ListItem><ListItem>High</ListItem><ListItem>Off</ListItem></Editor></Property>
  <Property><ID>Count</ID><DisplayName>Count</DisplayName><Description>d</Description>
    <Name>count</Name><DefaultValue>0</DefaultValue><Editor><Type>Integer</Type></Editor></Property>
  <Property><ID>Level</ID><DisplayName>Level</DisplayName><Description>d</Description>
    <Name>level</Name><DefaultValue>1</DefaultValue><Editor><Type>PositiveInteger</Type></Editor></Property>
  <Property><ID>Gain</ID><DisplayName>Gain</DisplayName><Description>d</Description>
    <Name>gain</Name><DefaultValue Mode="Off">[disabled]</DefaultValue><DefaultValue>1</DefaultValue>
    <Editor><Type>Float</Type></Editor></Property>
  <Property><ID>Enabled</ID><DisplayName>Enabled</DisplayName><Description>d</Description>
    <Name>enabled</Name><DefaultValue>True</DefaultValue>
    <Editor><Type>Boolean</Type><True>Yes</True><False>No</False></Editor></Property>
  <Property><ID>Addr</ID><DisplayName>Address</DisplayName><Description>d</Description><IsHex>true</IsHex>
    <Name>addr</Name><DefaultValue>0</DefaultValue><Editor><Type>Integer</Type></Editor></Property>
  <Property><ID>DataType</ID><DisplayName>Data Type</DisplayName><Description>d</Description>
    <Name>dataType</Name><DefaultValue>Double</DefaultValue><Editor><Type>DataType</Type></Editor></Property>
  <Property><ID>Script</ID><DisplayName>Script</DisplayName><Description>d</Description>
    <Name>script</Name><DefaultValue>def</DefaultValue>
    <Editor><Type>Button</Type><IsLineEditable>true</IsLineEditable><DialogVI>pick.vi</DialogVI>
      <ButtonText>...</ButtonText></Editor></Property>
  <Property><ID>Alarm</ID><DisplayName>Alarm</DisplayName><Description>d</Description>
    <Property><ID>Hi</ID><DisplayName>High</DisplayName><Description>d</Description>
      <Name>alarm:hi</Name><DefaultValue>5</DefaultValue><Editor><Type>Float</Type></Editor></Property>
    <Property><ID>Lo</ID><DisplayName>Low</DisplayName><Description>d</Description>
      <Name>alarm:lo</Name><DefaultValue>1</DefaultValue><Editor><Type>Float</Type></Editor></Property>
    <Property><ID>Limits</ID><DisplayName>Limits</DisplayName><Description>d</Description>
      <Property><ID>Max</ID><DisplayName>Max</DisplayName><Description>d</Description>
        <Name>alarm:max</Name><DefaultValue>9</DefaultValue><Editor><Type>Float</Type></Editor></Property>
    </Property>
  </Property>
  <Property><ID>Fixed</ID><DisplayName>Fixed</DisplayName><Description>d</Description>
    <Name>fixed</Name><DefaultValue>x</DefaultValue><Editor><Type>None</Type></Editor></Property>
  <Property><ID>Power</ID><DisplayName>Power</DisplayName><Description>d</Description>
    <Name>power</Name><DefaultValue>on</DefaultValue><Editor><Type>BooleanOnOff</Type></Editor></Property>
  <Property><ID>Note</ID><DisplayName>Note</DisplayName><Description>d</Description>
    <Name>note</Name><DefaultValue>[disabled]</DefaultValue><Editor><Type>String</Type></Editor></Property>
</Columns>)";

class FakePropertyHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {u"Standard"}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  // These become the DataType column's list items, in this order.
  std::vector<std::u16string> dataTypes() override { return {u"Double", u"Int32", u"Custom..."}; }
};

// The host's side of the variables: property texts by handle and name, and every write.
class FakeModelHost : public ModelHost {
 public:
  struct Write {
    uintptr_t handle;
    std::u16string name;
    std::u16string text;
  };

  std::u16string readProperty(const VariableInterface& variable,
                              const std::u16string& name) override {
    // A pair that was never written reads as an empty string.
    auto found = values.find({variable.m_variable, name});
    return found == values.end() ? std::u16string() : found->second;
  }
  // Every write is recorded and stored, so later reads see it, and it always succeeds.
  bool writeProperty(const VariableInterface& variable, const std::u16string& name,
                     const std::u16string& text) override {
    writes.push_back({variable.m_variable, name, text});
    values[{variable.m_variable, name}] = text;
    return true;
  }
  // Commits are counted only and always succeed.
  bool commitVariable(const VariableInterface&) override {
    ++commits;
    return true;
  }
  void refreshVariable(const VariableInterface&) override {}
  void clearPendingRename(const VariableInterface&) override {}

  // Stored texts keyed by handle and property name.
  std::map<std::pair<uintptr_t, std::u16string>, std::u16string> values;
  // Writes in the order they were made.
  std::vector<Write> writes;
  int commits = 0;
};

// Services that run scripted programs and record the boxes instead of showing them.
class FakeServices : public ViewServices {
 public:
  bool isBusy() override { return busy; }
  // The program is recorded. ownerGiven is true only for a non-null, enabled window. An empty
  // dialogResult returns the cell's own text, so nothing changes.
  std::u16string runDialogProgram(const std::u16string& cellText, const std::u16string& program,
                                  TopLevelWindow* window) override {
    programs.push_back(program);
    ownerGiven = window && window->isEnabled();
    return dialogResult.empty() ? cellText : dialogResult;
  }
  // Each run is counted. The empty default bytes stand for no custom type chosen.
  Bytes customDataType(TopLevelWindow*) override {
    ++customRuns;
    return customBytes;
  }
  void describeDataType(const VariableInterface& variable, TopLevelWindow*) override {
    described.push_back(variable.m_variable);
  }
  void setCurrentVariablePath(const std::u16string& path) override { currentPath = path; }
  // Each information box is recorded as title|text.
  void information(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back(title + "|" + text);
  }

  // Setting busy blocks the opening of editors.
  bool busy = false;
  std::u16string dialogResult;
  std::vector<std::u16string> programs;
  bool ownerGiven = false;
  Bytes customBytes;
  int customRuns = 0;
  std::vector<uintptr_t> described;
  std::u16string currentPath;
  QStringList boxes;
};

// Records the internal checks that fail; the test fails on any it did not expect.
class RecordingUi : public QueueUiPlatform {
 public:
  // Failed checks are kept for the fixture's destructor to report. Warnings are ignored.
  void checkFailed(const std::string& text) override { checks.push_back(text); }
  void warning(const std::string&) override {}
  std::vector<std::string> checks;
};

// A shown table over the fixture's columns.
class TableFixture : public ::testing::Test {
 protected:
  TableFixture();
  ~TableFixture() override;

  // Adds a variable with handle h, whose host texts are the defaults below with the given
  // changes (column → host text).
  int addVariable(uintptr_t handle, const std::map<int, std::u16string>& changes = {});
  // model->index does no bounds check, so places outside the table can be addressed.
  QModelIndex cell(int row, int column) const { return model->index(row, column); }
  QString text(int row, int column) const {
    return cell(row, column).data(Qt::DisplayRole).toString();
  }
  // A cell without a mark reads as 0.
  int mark(int row, int column) const { return cell(row, column).data(kMarkRole).toInt(); }
  // Selects exactly these cells, the first of them current.
  void select(const std::vector<QModelIndex>& cells);
  // The host writes of a property, in order.
  std::vector<std::u16string> writesOf(const std::u16string& name) const;
  // The view as painted now.
  QImage render();

  // The fakes and the property manager are declared before the view and the owner, so they are
  // destroyed after them, and the model never outlives its host or properties.
  RecordingUi ui;
  FakeServices services;
  FakePropertyHost propertyHost;
  FakeModelHost host;
  std::unique_ptr<PropertyManager> properties;
  std::unique_ptr<QObject> owner;
  std::unique_ptr<VarListTableView> view;
  // Owned by owner and deleted with it.
  VarListTableModel* model = nullptr;
  Delegate::PropertySelectorDelegate* selector = nullptr;
};

}  // namespace dk::gridedit::ui::testing
