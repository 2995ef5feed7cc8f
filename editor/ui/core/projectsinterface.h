// The editor's adapter to the host: the open table models and attached projects, operations
// on project items (direct or dispatched to the host), the commit of a variable with its staged
// rename, the host's notices, configuration texts and feature packs, property values of shared
// variables as texts, data types by name, and the host's programs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datatypes.h"
#include "hostservices.h"
#include "modelsink.h"
#include "propertymanager.h"

namespace dk::gridedit {

using dk::com::GUID;
using dk::project::IdkEnumProjectItems;
using dk::project::ProjectItemInfo;

// The shared-variable item class.
inline constexpr GUID kSharedVariableClass =
    dk::com::MakeGuid("{9BA597C5-4996-4622-B9BB-444431834D0D}");

// Narrow host texts are code page 1252 on both targets.
Bytes ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const Bytes& bytes);

class ProjectsInterface : public PropertyHost {
 public:
  // The process's adapter over the host's bound functions and project services; made on the
  // first call, never destroyed.
  static ProjectsInterface* instance();

  // The functions, programs and configuration come from the host (programs null: the
  // attached projects' services); exeDirectory is the host executable's folder with its
  // trailing backslash.
  ProjectsInterface(VariableFunctions* functions, HostProgramSource* programs,
                    std::u16string exeDirectory, HostConfig* config = nullptr);
  ~ProjectsInterface() override;
  ProjectsInterface(const ProjectsInterface&) = delete;
  ProjectsInterface& operator=(const ProjectsInterface&) = delete;

  // Open editor windows' models and attached projects. Host threads and the GUI thread both
  // use the lists, so each is locked; readers work on a copy.
  void registerModel(ModelSink* model);
  void unregisterModel(ModelSink* model);
  bool hasModel(ModelSink* model) const;
  std::vector<ModelSink*> models() const;
  void addProvider(ProjectProvider* provider);
  // Forgets the provider's last entry and has every model drop the project's rows.
  void removeProject(ProjectProvider* provider, IdkProjectItem* projectItem);
  std::vector<ProjectProvider*> providers() const;
  // The host site of the first attached project's provider, with a reference for the caller;
  // null when there is none. The provider is asked under the list's lock: a provider leaves
  // the list before its teardown begins, so one still listed is whole while it answers.
  dk::com::CkvComPtr<dk::com::IUnknown> firstProviderSite() const;

  // The Qt thread host, kept while editor windows exist: each window adds one reference and
  // gives it back when it goes.
  void setLoomhost(ILoomhost* loomhost);
  void releaseLoomhost();
  ILoomhost* loomhost() const;
  // True while deferred edits are pending or carried out, or a thread switch is under way.
  bool isBusy() const;

  // Project items; none keeps a reference past the call.
  std::u16string itemName(IdkProjectItem* item);
  GUID itemClass(IdkProjectItem* item);
  // The names of the item's ancestors, each followed by "/", after a leading "/" for the
  // nameless root: "/Project/Library/".
  std::u16string itemFolderPath(IdkProjectItem* item);
  // The folder path, "/" and the item's name.
  std::u16string itemPathText(IdkProjectItem* item);
  VariableInterface variableOf(IdkProjectItem* item);
  int32_t countVariables(IdkProjectItem* item);
  // Adds the item's variables (the item itself, or those below it) to the model; rows, when
  // given, receives each new row.
  void addItemVariables(IdkProjectItem* item, ModelSink* model, ProgressSink* progress,
                        std::vector<int32_t>* rows);
  // Applies the variable's changes, or its staged rename, to its project item.
  bool commitVariable(const VariableInterface& variable);
  // The commit as it runs on the item (directly or in the host's completion).
  bool commitOperation(const VariableInterface& variable);
  bool siblingHasName(const std::u16string& name, const VariableInterface& variable);
  bool validateAttributes(const VariableInterface& variable);

  // The host's notices about changed, renamed, moved and deleted items.
  void refreshVariable(IdkProjectItem* item);
  void itemNameChanged(IdkProjectItem* item);
  void itemMoved(IdkProjectItem* item);
  void removeVariable(IdkProjectItem* item);

  // Configuration texts, cut at 255 bytes of the ANSI code page.
  std::u16string readConfig(const std::u16string& key, const std::u16string& defaultValue);
  void writeConfig(const std::u16string& key, const std::u16string& value);

  // The variable-type names, then (unless firstListOnly) the feature packs.
  std::vector<std::u16string> featurePackNames(bool firstListOnly);
  std::vector<std::u16string> variableTypeNames() { return featurePackNames(true); }
  bool hasLoggingOrRealTime();
  const std::u16string& hostFolder() const { return m_exeDirectory; }

  // PropertyHost: what the column definitions need of the host.
  std::vector<std::u16string> variableTypes() override { return variableTypeNames(); }
  std::vector<std::u16string> otherFeaturePacks() override;
  std::vector<std::u16string> dataTypes() override { return loadDataTypes(); }

  // Property values by host name: "Name", "varType", "dataType", a feature pack ("P:"), or an
  // attribute.
  std::u16string readProperty(const std::u16string& name, const VariableInterface& variable);
  // False, with nothing written, for a "dataType" text that names no data type.
  bool writeProperty(const std::u16string& name, const VariableInterface& variable,
                     const std::u16string& value);
  std::vector<std::u16string> readAllProperties(const std::vector<std::u16string>& hostNames,
                                                const VariableInterface& variable);
  // One text per column definition, in column order.
  std::vector<std::u16string> readAllProperties(const VariableInterface& variable);

  // Runs the listing program once and fills the data-type maps; the names, then "Custom...".
  std::vector<std::u16string> loadDataTypes();
  std::u16string dataTypeName(const VariableInterface& variable);
  Bytes variableDataType(const VariableInterface& variable);
  static Bytes decodeCustomType(const std::u16string& value);
  const DataTypeMaps& dataTypeMaps() const { return m_dataTypes; }

  bool isFeaturePackEnabled(const VariableInterface& variable, const std::u16string& pack);
  void enableFeaturePack(const VariableInterface& variable, const std::u16string& pack);
  void disableFeaturePack(const VariableInterface& variable, const std::u16string& pack);

  // A rename staged by writing "Name" for one variable: sent to the host by that variable's
  // commit, kept from any other.
  std::u16string pendingName() const;
  std::u16string previousName() const;
  void clearPendingRename();
  void setCurrentVariablePath(std::u16string path) { m_currentVariablePath = std::move(path); }

  // Opens a program of the host's "resource\dialog\variable\GDE" folder; null when there is
  // no project, no project services or no such program.
  std::unique_ptr<HostProgram> runHostVI(const std::u16string& fileName);
  void showHelp();
  // The item programs take the item's path text and answer their terminal 3; false when the
  // program cannot be run.
  bool importVariables(const std::u16string& itemPath);
  bool exportVariables(const std::u16string& itemPath);
  bool createBoundVariables(const std::u16string& itemPath);
  bool createVariables(const std::u16string& itemPath);
  bool canModifyLibrary(const std::u16string& itemPath);
  // The same for a project item (its item path text).
  bool importVariables(IdkProjectItem* item) { return importVariables(itemPathText(item)); }
  bool exportVariables(IdkProjectItem* item) { return exportVariables(itemPathText(item)); }
  bool createBoundVariables(IdkProjectItem* item) {
    return createBoundVariables(itemPathText(item));
  }
  bool createVariables(IdkProjectItem* item) { return createVariables(itemPathText(item)); }
  bool canModifyLibrary(IdkProjectItem* item) { return canModifyLibrary(itemPathText(item)); }
  // A Button column's program: the new cell text; the given text when it cannot be run.
  std::u16string runDialogProgram(const std::u16string& cellText, const std::u16string& fileName,
                                  TopLevelWindow* window);
  void describeDataType(const Bytes& descriptor, TopLevelWindow* window);
  // The chosen descriptor; empty when the program cannot be run.
  Bytes customDataType(TopLevelWindow* window);
  // 0 when the two descriptors are the same type; 1 (different) when the program cannot run.
  int32_t compareDataTypes(const Bytes& a, const Bytes& b);

 private:
  bool runItemProgram(const char16_t* fileName, const std::u16string& itemPath);
  // Calls fn for each registered model that shows the variable and is still registered.
  template <typename Fn>
  void forEachModelShowing(const VariableInterface& variable, Fn fn);

  mutable std::mutex m_registryLock;  // m_models, m_providers
  std::vector<ModelSink*> m_models;
  std::vector<ProjectProvider*> m_providers;
  mutable std::mutex m_loomhostLock;
  ILoomhost* m_loomhost = nullptr;
  VariableFunctions* m_functions;
  std::unique_ptr<HostProgramSource> m_ownPrograms;
  HostProgramSource* m_programs;
  HostConfig* m_config;
  std::u16string m_exeDirectory;
  DataTypeMaps m_dataTypes;
  bool m_dataTypesLoaded = false;
  std::vector<std::u16string> m_dataTypeList;
  mutable std::mutex m_renameLock;  // the staged rename: the commit may run on a host thread
  std::u16string m_pendingName;
  std::u16string m_previousName;
  uintptr_t m_pendingVariable = 0;
  std::u16string m_currentVariablePath;
  std::unique_ptr<HostProgram> m_compareProgram;
};

}  // namespace dk::gridedit
