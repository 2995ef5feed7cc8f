// What the editor window needs of the rest of the editor: the column definitions, the host
// behind its table model, the configuration, the open-model registry, the host programs and the
// walk of project items. The Gridedit editor installs the form over the project adapter; tests
// install their own.
#pragma once

#include <cstdint>

#include "projectwindow/dkproject.h"

namespace dk::gridedit {
class ModelHost;
class PropertyManager;
}  // namespace dk::gridedit

namespace dk::gridedit::ui {

class SettingsStore;
class VarListTableModel;
class VarProgressDialog;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  virtual const PropertyManager& properties() = 0;
  virtual ModelHost& modelHost() = 0;
  virtual SettingsStore& settings() = 0;
  // The model of an open window joins and leaves the models that the host's notices reach.
  virtual void registerModel(VarListTableModel* model) = 0;
  virtual void unregisterModel(VarListTableModel* model) = 0;
  // Runs the help program.
  virtual void showHelp() = 0;
  // The shared variables at or under a project item, and adding them to a model with one
  // progress step each.
  virtual int32_t countVariables(dk::project::IdkProjectItem* item) = 0;
  virtual void addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                                VarProgressDialog* progress) = 0;
  // Gives back a window's reference on the Qt thread host.
  virtual void releaseLoomhost() = 0;
};

// The host in use; null until one is installed (no window can be built without it).
EditorHost* CurrentEditorHost();
// Installs a host (null forgets it); the caller keeps it alive while installed.
void SetEditorHost(EditorHost* host);

}  // namespace dk::gridedit::ui
