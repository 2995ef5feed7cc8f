// The table models' and deferred events' seams filled by the project adapter: property reads,
// writes and commits of a row's variable, the host's item notices, and the thread-switch state
// of the Qt-thread host that the adapter keeps.
#pragma once

#include "deferredevents.h"
#include "projectsinterface.h"
#include "varlisttablemodel.h"

namespace dk::gridedit {

class AdapterModelHost : public ModelHost {
 public:
  explicit AdapterModelHost(ProjectsInterface& adapter) : m_adapter(adapter) {}
  std::u16string readProperty(const VariableInterface& variable,
                              const std::u16string& name) override;
  bool writeProperty(const VariableInterface& variable, const std::u16string& name,
                     const std::u16string& text) override;
  bool commitVariable(const VariableInterface& variable) override;
  void refreshVariable(const VariableInterface& variable) override;
  void clearPendingRename(const VariableInterface& variable) override;

 private:
  ProjectsInterface& m_adapter;
};

class AdapterNotices : public ProjectNotices {
 public:
  explicit AdapterNotices(ProjectsInterface& adapter) : m_adapter(adapter) {}
  bool hasOpenEditor() override;
  bool isVariable(IdkProjectItem* item) override;
  void removeVariable(IdkProjectItem* item) override;
  void itemNameChanged(IdkProjectItem* item) override;
  void itemMoved(IdkProjectItem* item) override;
  void refreshVariable(IdkProjectItem* item) override;

 private:
  ProjectsInterface& m_adapter;
};

// The switch state that the adapter's stored Qt-thread host reports.
class LoomhostSwitchState : public SwitchStateSource {
 public:
  explicit LoomhostSwitchState(const ProjectsInterface& adapter) : m_adapter(adapter) {}
  bool read(int32_t& state) override;

 private:
  const ProjectsInterface& m_adapter;
};

// The three over one adapter.
struct AdapterSeams {
  explicit AdapterSeams(ProjectsInterface& adapter)
      : host(adapter), notices(adapter), switchState(adapter) {}
  AdapterModelHost host;
  AdapterNotices notices;
  LoomhostSwitchState switchState;
};

// The seams over the process's adapter, made on the first call, which also makes them the
// deferred events' switch-state source; never destroyed.
AdapterSeams& ProcessAdapterSeams();

}  // namespace dk::gridedit
