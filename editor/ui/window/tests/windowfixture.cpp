/*
 * Implements the test host: it builds a PropertyManager from an inline five-column description,
 * using a host that offers no variable types, feature packs or data types, and installs itself as
 * the editor host for as long as it lives. addItemVariables fills a model with as many variables
 * as the CountedItem holds. Each variable gets a fresh handle from a counter that keeps running
 * across calls on the same host. readProperty and writeProperty keep texts in a map keyed by the
 * variable's handle and the property name.
 */
#include "windowfixture.h"

#include <gtest/gtest.h>

#include "tableitemmodel.h"
#include "varprogressdialog.h"

namespace dk::gridedit::ui::testing {

namespace {

// The order of the Property entries gives the column indices that WindowColumn names;
// addItemVariables fills columns 2, 3 and 4 by those numbers, so reordering entries here shifts
// what each text lands in.
const char kColumns[] = R"(<Columns>
  <Property><ID>Path</ID><DisplayName>Path</DisplayName><Description/><Name>Path</Name>
    <DefaultValue>[disabled]</DefaultValue><Editor><Type>None</Type></Editor></Property>
  <Property><ID>Name</ID><DisplayName>Name</DisplayName><Description/><Name>Name</Name>
    <DefaultValue/><Editor><Type>String</Type></Editor></Property>
  <Property><ID>Level</ID><DisplayName>Level</DisplayName><Description/><Name>level</Name>
    <DefaultValue>Low</DefaultValue><Editor><Type>List</Type><ListItem>Low</ListItem>
    <ListItem>High</ListItem><ListItem>Mid</ListItem></Editor></Property>
  <Property><ID>Count</ID><DisplayName>Count</DisplayName><Description/><Name>count</Name>
    <DefaultValue>0</DefaultValue><Editor><Type>Integer</Type></Editor></Property>
  <Property><ID>Note</ID><DisplayName>Note</DisplayName><Description/><Name>note</Name>
    <DefaultValue/><Editor><Type>String</Type></Editor></Property>
</Columns>)";

class NoPropertyHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {}; }
};

}  // namespace

// Both fields carry the same number; readProperty and writeProperty key on m_variable alone.
VariableInterface TestVariable(uintptr_t handle) {
  VariableInterface variable;
  variable.m_projItem = reinterpret_cast<dk::project::IdkProjectItem*>(handle);
  variable.m_variable = handle;
  return variable;
}

FakeEditorHost::FakeEditorHost() {
  // Static, so one NoPropertyHost serves every FakeEditorHost and lasts to the end of the process.
  static NoPropertyHost propertyHost;
  const std::string file = kColumns;
  m_properties = std::make_unique<PropertyManager>(propertyHost, &file, true);
  // The destructor sets the host back to null, so with two hosts alive at once, destroying either
  // one leaves no host set.
  SetEditorHost(this);
}

FakeEditorHost::~FakeEditorHost() { SetEditorHost(nullptr); }

// A non-null item must really be a CountedItem, since it is cast without a check; a null item
// counts 0.
int32_t FakeEditorHost::countVariables(dk::project::IdkProjectItem* item) {
  return item ? static_cast<CountedItem*>(item)->variables : 0;
}

void FakeEditorHost::addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                                      VarProgressDialog* progress) {
  // refs starts at 1, so this holds only if the caller took its own reference before adding.
  EXPECT_GT(static_cast<CountedItem*>(item)->refs, 1) << "the item is held while it is added";
  for (int i = 0; i < static_cast<CountedItem*>(item)->variables; ++i) {
    // Handles continue across calls: an item of 3 variables and then one of 2 get handles 1–3 and
    // 4–5.
    const uintptr_t handle = m_nextHandle++;
    const std::u16string name = u"v" + std::u16string(QString::number(handle).toStdU16String());
    // Path and Name are left empty; for handle 12 the texts are Level "Mid", Count "120" and Note
    // "note v12", and the name is "v12" with path "/P/v12".
    std::vector<std::u16string> texts(5);
    texts[kLevelColumn] = u"Mid";
    texts[kCountColumn] = QString::number(handle * 10).toStdU16String();
    texts[kNoteColumn] = u"note " + name;
    model->core().addVariable(TestVariable(handle), name, u"/P/" + name, texts);
    if (progress) {
      progress->step();
      // Counts only the steps given to a dialog, so with no dialog it stays unchanged.
      ++progressSteps;
    }
  }
}

std::u16string FakeEditorHost::readProperty(const VariableInterface& variable,
                                            const std::u16string& name) {
  auto found = values.find({variable.m_variable, name});
  // A key never written reads as an empty text, the same as a stored empty text.
  return found == values.end() ? std::u16string() : found->second;
}

bool FakeEditorHost::writeProperty(const VariableInterface& variable, const std::u16string& name,
                                   const std::u16string& text) {
  // Overwrites any earlier text for the same variable and name, and always reports success.
  values[{variable.m_variable, name}] = text;
  return true;
}

}  // namespace dk::gridedit::ui::testing
