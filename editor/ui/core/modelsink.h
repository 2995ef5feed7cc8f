// What the project adapter asks of the editor's table models and of the attached projects'
// providers: the model operations that its notices and tree walks call, and the host site
// through which a provider reaches the project services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/unknown.h"
#include "hostservices.h"
#include "uiplatform.h"

namespace dk::gridedit {

// A table model of an open editor window (VarListTableModel implements it).
class ModelSink {
 public:
  virtual ~ModelSink() = default;
  // Adds a row for the variable with its name, folder path and one host text per column;
  // answers the row.
  virtual int32_t addVariable(const VariableInterface& variable, const std::u16string& name,
                              const std::u16string& path,
                              const std::vector<std::u16string>& values) = 0;
  // True when a row shows the variable (by its handle).
  virtual bool containsVariable(const VariableInterface& variable) const = 0;
  virtual void renameVariable(const VariableInterface& variable, const std::u16string& name) = 0;
  virtual void setVariablePath(const VariableInterface& variable, const std::u16string& path) = 0;
  // Loads host texts into the row without writing them back to the host.
  virtual void loadValues(const VariableInterface& variable,
                          const std::vector<std::u16string>& values) = 0;
  virtual void removeVariable(const VariableInterface& variable) = 0;
  // True while the model commits one of its rows to the host.
  virtual bool isCommitting() const = 0;
  // Posts the removal of every row of the named project to the model's own thread.
  virtual void postRemoveProject(const std::u16string& projectName) = 0;
};

// The progress shown while variables are added: one step per variable.
using ProgressSink = ProgressSession;

// An attached project's provider (the Gridedit provider implements it).
class ProjectProvider {
 public:
  virtual ~ProjectProvider() = default;
  // The host site the provider keeps, with a reference for the caller; null when it has none.
  virtual dk::com::CkvComPtr<dk::com::IUnknown> hostSite() = 0;
};

}  // namespace dk::gridedit
