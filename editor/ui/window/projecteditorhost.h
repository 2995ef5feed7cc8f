// The editor window's host and the window gate over the project adapter: what the Gridedit
// editor installs, with the views' services, when its first window is requested.
#pragma once

#include "adapterlinks.h"
#include "editorhost.h"
#include "editorwindow.h"
#include "projectsinterface.h"
#include "windowsettings.h"

namespace dk::gridedit::ui {

// The host configuration texts as window and find settings.
class AdapterSettings : public SettingsStore {
 public:
  explicit AdapterSettings(ProjectsInterface& adapter) : m_adapter(adapter) {}
  QString readConfig(const QString& key, const QString& fallback) override;
  void writeConfig(const QString& key, const QString& value) override;

 private:
  ProjectsInterface& m_adapter;
};

class ProjectEditorHost : public EditorHost, public WindowGate {
 public:
  // The table models' host and the notices are the process's seams over the adapter.
  ProjectEditorHost(ProjectsInterface& adapter, AdapterSeams& seams);

  // EditorHost
  const PropertyManager& properties() override;
  ModelHost& modelHost() override { return m_seams.host; }
  SettingsStore& settings() override { return m_settings; }
  void registerModel(VarListTableModel* model) override;
  void unregisterModel(VarListTableModel* model) override;
  void showHelp() override { m_adapter.showHelp(); }
  int32_t countVariables(dk::project::IdkProjectItem* item) override;
  void addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                        VarProgressDialog* progress) override;
  void releaseLoomhost() override { m_adapter.releaseLoomhost(); }

  // WindowGate
  bool isBusy() override { return m_adapter.isBusy(); }
  bool hasProperties() override { return properties().hasProperties(); }
  void setLoomhost(ILoomhost* loomhost) override { m_adapter.setLoomhost(loomhost); }

  ProjectsInterface& adapter() { return m_adapter; }
  ProjectNotices& notices() { return m_seams.notices; }

 private:
  ProjectsInterface& m_adapter;
  AdapterSeams& m_seams;
  AdapterSettings m_settings;
};

}  // namespace dk::gridedit::ui
