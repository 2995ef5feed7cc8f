// The Qt editor behind Gridedit's provider: windows opened on project items, and the project
// adapter for the rest.
#include <QCoreApplication>
#include <QWidget>

#include "editorevents.h"
#include "editorwindow.h"
#include "gridedit/editorseam.h"
#include "modulepin.h"
#include "projecteditorhost.h"
#include "varlisttablemodel.h"
#include "viewservices.h"

namespace dk::gridedit {

namespace {

// The editor's objects over the process's adapter and its seams (which also install the
// switch-state source), made on the first request and kept for the process: the window host
// and the views' services.
struct EditorObjectSet {
  explicit EditorObjectSet(ProjectsInterface& adapter)
      : host(adapter, ProcessAdapterSeams()), services(adapter) {
    ui::SetEditorHost(&host);
    ui::SetViewServices(&services);
  }
  ui::ProjectEditorHost host;
  ui::AdapterViewServices services;
};

ui::ProjectEditorHost& EditorObjects() {
  // From the first request on, the editor's objects and the adapter live as long as the
  // process, and so must the code they run.
  static const bool pinned = ui::PinEditorModule();
  (void)pinned;
  static EditorObjectSet* const objects = new EditorObjectSet(*ProjectsInterface::instance());
  return objects->host;
}

class QtEditor final : public EditorSeam {
 public:
  bool openEditor(pz::IpzProvider3* provider, IUnknown* requester,
                  std::vector<IdkProjectItem*> items, ReadyFlag* ready,
                  IUnknown* owner) override {
    QWidget* window = ui::getOrCreateEditorWindow(provider, requester, EditorObjects());
    if (!window) {
      for (IdkProjectItem* item : items) {
        if (item) item->Release();
      }
      return false;
    }
    QCoreApplication::postEvent(window,
                                new ui::AddVariablesEvent(std::move(items), ready, owner));
    return true;
  }

  bool isBusy() override { return EditorObjects().adapter().isBusy(); }
  bool hasLoggingOrRealTime() override { return EditorObjects().adapter().hasLoggingOrRealTime(); }
  void addProvider(ProjectProvider* provider) override {
    EditorObjects().adapter().addProvider(provider);
  }
  void removeProject(ProjectProvider* provider, IdkProjectItem* projectItem) override {
    EditorObjects().adapter().removeProject(provider, projectItem);
  }

  void itemsChanged(std::uint32_t itemCount, IdkProjectItem** items, std::uint32_t deletedCount,
                    IdkProjectItem** deleted, std::uint32_t changeCount,
                    IdkProjectItemChange** changes) override {
    VarListTableModel::itemsChanged(EditorObjects().notices(), items, itemCount, deleted,
                                    deletedCount, changes, changeCount);
  }

  bool runItemProgram(ItemProgram program, IdkProjectItem* item) override {
    ProjectsInterface& adapter = EditorObjects().adapter();
    switch (program) {
      case ItemProgram::kCanModifyLibrary: return adapter.canModifyLibrary(item);
      case ItemProgram::kCreateVariables: return adapter.createVariables(item);
      case ItemProgram::kCreateBoundVariables: return adapter.createBoundVariables(item);
      case ItemProgram::kExportVariables: return adapter.exportVariables(item);
      case ItemProgram::kImportVariables: return adapter.importVariables(item);
    }
    return false;
  }
};

}  // namespace

EditorSeam& WindowEditor() {
  static QtEditor editor;
  return editor;
}

}  // namespace dk::gridedit
