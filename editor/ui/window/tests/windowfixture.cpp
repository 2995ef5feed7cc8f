#include "windowfixture.h"

#include <gtest/gtest.h>

#include "tableitemmodel.h"
#include "varprogressdialog.h"

namespace dk::gridedit::ui::testing {

namespace {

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

ExplorerSite::ExplorerSite(dk::com::IUnknown* services) {
  services->QueryInterface(dk::project::IID_IdkServiceProvider, m_services.ReceiveVoid());
}

dk::com::HRESULT ExplorerSite::QueryInterface(const dk::com::IID& iid, void** out) {
  if (!out) return dk::com::E_POINTER;
  if (iid == dk::com::IID_IUnknown || iid == pz::IID_IpzSite) {
    *out = static_cast<pz::IpzSite*>(this);
  } else if (iid == dk::project::IID_IdkServiceProvider) {
    *out = static_cast<dk::project::IdkServiceProvider*>(this);
  } else {
    *out = nullptr;
    return dk::com::E_NOINTERFACE;
  }
  AddRef();
  return dk::com::S_OK;
}

std::uint32_t ExplorerSite::Release() {
  const std::uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

dk::com::HRESULT ExplorerSite::QueryService(const dk::com::GUID* service,
                                            const dk::com::IID* iid, void** out) {
  return m_services ? m_services->QueryService(service, iid, out) : dk::com::E_FAIL;
}

VariableInterface TestVariable(uintptr_t handle) {
  VariableInterface variable;
  variable.m_projItem = reinterpret_cast<dk::project::IdkProjectItem*>(handle);
  variable.m_variable = handle;
  return variable;
}

FakeEditorHost::FakeEditorHost() {
  static NoPropertyHost propertyHost;
  const std::string file = kColumns;
  m_properties = std::make_unique<PropertyManager>(propertyHost, &file, true);
  SetEditorHost(this);
}

FakeEditorHost::~FakeEditorHost() { SetEditorHost(nullptr); }

int32_t FakeEditorHost::countVariables(dk::project::IdkProjectItem* item) {
  return item ? static_cast<CountedItem*>(item)->variables : 0;
}

void FakeEditorHost::addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                                      VarProgressDialog* progress) {
  EXPECT_GT(static_cast<CountedItem*>(item)->refs, 1) << "the item is held while it is added";
  for (int i = 0; i < static_cast<CountedItem*>(item)->variables; ++i) {
    const uintptr_t handle = m_nextHandle++;
    const std::u16string name = u"v" + std::u16string(QString::number(handle).toStdU16String());
    std::vector<std::u16string> texts(5);
    texts[kLevelColumn] = u"Mid";
    texts[kCountColumn] = QString::number(handle * 10).toStdU16String();
    texts[kNoteColumn] = u"note " + name;
    model->core().addVariable(TestVariable(handle), name, u"/P/" + name, texts);
    if (progress) {
      progress->step();
      ++progressSteps;
    }
  }
}

std::u16string FakeEditorHost::readProperty(const VariableInterface& variable,
                                            const std::u16string& name) {
  auto found = values.find({variable.m_variable, name});
  return found == values.end() ? std::u16string() : found->second;
}

bool FakeEditorHost::writeProperty(const VariableInterface& variable, const std::u16string& name,
                                   const std::u16string& text) {
  values[{variable.m_variable, name}] = text;
  return true;
}

}  // namespace dk::gridedit::ui::testing
