// The window tests' host: a column file, a table host that keeps the written texts, settings in
// memory, and project items that stand for a number of variables each and count their
// references.
#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/unknown.h"
#include "explorersite.h"
#include "projectwindow/dkproject.h"
#include "editorhost.h"
#include "propertymanager.h"
#include "testsupport.h"
#include "varlisttablemodel.h"

namespace dk::gridedit::ui::testing {

// Columns: 0 Path, 1 Name (text), 2 Level (choice Low, High, Mid), 3 Count (integer), 4 Note.
enum WindowColumn : int { kPathColumn, kNameColumn, kLevelColumn, kCountColumn, kNoteColumn };

// A project item that stands for `variables` variables and answers nothing else; it counts
// its references.
class CountedItem : public dk::project::IdkProjectItem {
 public:
  explicit CountedItem(int variables = 0) : variables(variables) {}
  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void** out) override {
    *out = nullptr;
    return dk::com::E_NOINTERFACE;
  }
  dk::com::HRESULT DK_STDCALL GetInfo(dk::project::ProjectItemInfo*) override { return kNot; }
  dk::com::HRESULT DK_STDCALL GetName(dk::com::BSTR*) override { return kNot; }
  dk::com::HRESULT DK_STDCALL GetParent(dk::project::IdkProjectItem**) override { return kNot; }
  dk::com::HRESULT DK_STDCALL GetChildren(dk::project::IdkEnumProjectItems**) override {
    return kNot;
  }
  dk::com::HRESULT DK_STDCALL GetProject(dk::project::IdkProject**) override { return kNot; }
  std::uint32_t DK_STDCALL AddRef() override { return ++refs; }
  std::uint32_t DK_STDCALL Release() override { return --refs; }

  std::atomic<int> refs{1};
  int variables;

 private:
  static constexpr dk::com::HRESULT kNot = dk::com::E_NOTIMPL;
};

class FakeEditorHost : public EditorHost, public QuietModelHost {
 public:
  FakeEditorHost();
  ~FakeEditorHost() override;

  const PropertyManager& properties() override { return *m_properties; }
  ModelHost& modelHost() override { return *this; }
  SettingsStore& settings() override { return config; }
  void registerModel(VarListTableModel* model) override { registered.push_back(model); }
  void unregisterModel(VarListTableModel* model) override { unregistered.push_back(model); }
  void showHelp() override { ++helps; }
  int32_t countVariables(dk::project::IdkProjectItem* item) override;
  void addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                        VarProgressDialog* progress) override;
  void releaseLoomhost() override { ++loomhostReleases; }

  std::u16string readProperty(const VariableInterface& variable,
                              const std::u16string& name) override;
  bool writeProperty(const VariableInterface& variable, const std::u16string& name,
                     const std::u16string& text) override;

  MemorySettings config;
  std::vector<VarListTableModel*> registered;
  std::vector<VarListTableModel*> unregistered;
  int helps = 0;
  int loomhostReleases = 0;
  int progressSteps = 0;
  std::map<std::pair<uintptr_t, std::u16string>, std::u16string> values;

 private:
  std::unique_ptr<PropertyManager> m_properties;
  uintptr_t m_nextHandle = 1;
};

// A variable of the tests: its handle stands for its project item too.
VariableInterface TestVariable(uintptr_t handle);

}  // namespace dk::gridedit::ui::testing
