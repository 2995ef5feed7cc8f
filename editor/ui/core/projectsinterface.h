// The editor's adapter to the host: property values of shared variables as texts, data types
// by name, and the host's programs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datatypes.h"
#include "hostservices.h"

namespace dk::gridedit {

// Narrow host texts are code page 1252 on both targets.
Bytes ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const Bytes& bytes);

class ProjectsInterface {
 public:
  // The functions and programs come from the host; exeDirectory is the host executable's
  // folder with its trailing backslash.
  ProjectsInterface(VariableFunctions* functions, HostProgramSource* programs,
                    std::u16string exeDirectory);
  ~ProjectsInterface();

  // Property values by host name: "Name", "varType", "dataType", a feature pack ("P:"), or an
  // attribute.
  std::u16string readProperty(const std::u16string& name, const VariableInterface& variable);
  // False, with nothing written, for a "dataType" text that names no data type.
  bool writeProperty(const std::u16string& name, const VariableInterface& variable,
                     const std::u16string& value);
  std::vector<std::u16string> readAllProperties(const std::vector<std::u16string>& hostNames,
                                                const VariableInterface& variable);

  // Runs the listing program once and fills the data-type maps; the names, then "Custom...".
  std::vector<std::u16string> loadDataTypes();
  std::u16string dataTypeName(const VariableInterface& variable);
  Bytes variableDataType(const VariableInterface& variable);
  static Bytes decodeCustomType(const std::u16string& value);
  const DataTypeMaps& dataTypes() const { return m_dataTypes; }

  bool isFeaturePackEnabled(const VariableInterface& variable, const std::u16string& pack);
  void enableFeaturePack(const VariableInterface& variable, const std::u16string& pack);
  void disableFeaturePack(const VariableInterface& variable, const std::u16string& pack);

  // A rename staged by writing "Name": sent to the host by the commit.
  const std::u16string& pendingName() const { return m_pendingName; }
  const std::u16string& previousName() const { return m_previousName; }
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

  VariableFunctions* m_functions;
  HostProgramSource* m_programs;
  std::u16string m_exeDirectory;
  DataTypeMaps m_dataTypes;
  bool m_dataTypesLoaded = false;
  std::vector<std::u16string> m_dataTypeList;
  std::u16string m_pendingName;
  std::u16string m_previousName;
  std::u16string m_currentVariablePath;
  std::unique_ptr<HostProgram> m_compareProgram;
};

}  // namespace dk::gridedit
