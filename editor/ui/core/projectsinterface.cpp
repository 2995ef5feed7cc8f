#include "projectsinterface.h"

#include "osdep/paths.h"
#include "strings/codepage1252.h"

namespace dk::gridedit {

namespace {

bool EndsWithColon(const std::u16string& name) { return !name.empty() && name.back() == u':'; }

std::u16string WithoutLast(const std::u16string& name) {
  return name.substr(0, name.size() - 1);
}

}  // namespace

Bytes ToAnsi(const std::u16string& text) {
  Bytes out(text.size(), '\0');
  int32 n = WideToCp1252(text.data(), static_cast<int32>(text.size()), out.data());
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::u16string FromAnsi(const Bytes& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char b : bytes) out.push_back(Cp1252ToWide(static_cast<uint8>(b)));
  return out;
}

ProjectsInterface::ProjectsInterface(VariableFunctions* functions, HostProgramSource* programs,
                                     std::u16string exeDirectory)
    : m_functions(functions), m_programs(programs), m_exeDirectory(std::move(exeDirectory)) {}

ProjectsInterface::~ProjectsInterface() = default;

std::u16string ProjectsInterface::readProperty(const std::u16string& name,
                                               const VariableInterface& variable) {
  if (name == u"varType") {
    Bytes type;
    return m_functions->getVarType(variable.handle, type) == 0 ? FromAnsi(type)
                                                               : std::u16string();
  }
  if (name == u"dataType") return dataTypeName(variable);
  if (EndsWithColon(name)) {
    return isFeaturePackEnabled(variable, WithoutLast(name)) ? u"True" : u"False";
  }
  int32_t flag = 0;
  Bytes hostName = ToAnsi(name);
  m_functions->hasAttribute(variable.handle, hostName, flag);
  if (flag == 0) return {};
  Bytes value;
  m_functions->getAttribute(variable.handle, hostName, value);
  return FromAnsi(value);
}

bool ProjectsInterface::writeProperty(const std::u16string& name,
                                      const VariableInterface& variable,
                                      const std::u16string& value) {
  if (name == u"Name") {
    m_previousName = m_functions->itemName(variable);
    m_pendingName = value;
  } else if (name == u"varType") {
    m_functions->setVarType(variable.handle, ToAnsi(value));
  } else if (name == u"dataType") {
    // A text that names no data type would clear the variable's type: refuse it.
    Bytes descriptor;
    if (!m_dataTypes.descriptorFromText(value, descriptor)) return false;
    m_functions->setDataTypeStr(variable.handle, descriptor);
  } else if (EndsWithColon(name)) {
    if (value == u"True") {
      enableFeaturePack(variable, WithoutLast(name));
    } else {
      disableFeaturePack(variable, WithoutLast(name));
    }
  } else {
    m_functions->setAttribute(variable.handle, ToAnsi(name), ToAnsi(value));
  }
  return true;
}

std::vector<std::u16string> ProjectsInterface::readAllProperties(
    const std::vector<std::u16string>& hostNames, const VariableInterface& variable) {
  std::vector<std::u16string> values;
  values.reserve(hostNames.size());
  for (const auto& name : hostNames) values.push_back(readProperty(name, variable));
  return values;
}

bool ProjectsInterface::isFeaturePackEnabled(const VariableInterface& variable,
                                             const std::u16string& pack) {
  uint8_t flag = 0;
  m_functions->isFeaturePackEnabled(variable.handle, ToAnsi(pack), flag);
  return flag != 0;
}

void ProjectsInterface::enableFeaturePack(const VariableInterface& variable,
                                          const std::u16string& pack) {
  if (!isFeaturePackEnabled(variable, pack)) m_functions->setFeaturePack(variable.handle, ToAnsi(pack));
}

void ProjectsInterface::disableFeaturePack(const VariableInterface& variable,
                                           const std::u16string& pack) {
  if (isFeaturePackEnabled(variable, pack)) m_functions->unsetFeaturePack(variable.handle, ToAnsi(pack));
}

Bytes ProjectsInterface::variableDataType(const VariableInterface& variable) {
  Bytes descriptor;
  m_functions->getDataTypeStr(variable.handle, descriptor);
  return descriptor;
}

Bytes ProjectsInterface::decodeCustomType(const std::u16string& value) {
  std::size_t prefix = std::char_traits<char16_t>::length(kCustomPrefix);
  return DecodeBase64Lenient(value.size() > prefix ? value.substr(prefix) : std::u16string());
}

std::u16string ProjectsInterface::dataTypeName(const VariableInterface& variable) {
  return m_dataTypes.nameOf(variableDataType(variable), [this](const Bytes& a, const Bytes& b) {
    return compareDataTypes(a, b);
  });
}

std::vector<std::u16string> ProjectsInterface::loadDataTypes() {
  if (m_dataTypesLoaded) return m_dataTypeList;
  m_dataTypesLoaded = true;
  std::vector<NamedType> types;
  if (auto program = runHostVI(u"GDE Get TDs.vi")) {
    program->run(nullptr);
    std::vector<std::u16string> names = program->getStringArray(3);
    Bytes block = program->getBytes(2);
    std::vector<std::u16string> lengths;
    for (const auto& text : program->getStringArray(1)) lengths.push_back(FromAnsi(ToAnsi(text)));
    types = SplitTypeList(names, block, lengths, nullptr);
  }
  m_dataTypes.load(types);
  for (const auto& t : types) m_dataTypeList.push_back(t.name);
  m_dataTypeList.emplace_back(kCustomEntry);
  return m_dataTypeList;
}

std::unique_ptr<HostProgram> ProjectsInterface::runHostVI(const std::u16string& fileName) {
  if (!m_programs) return nullptr;
  using kv::hbq::WString;
  WString path(m_exeDirectory.c_str());
  for (const char16_t* part : {u"resource", u"dialog", u"variable", u"GDE"}) {
    path = kv::hbq::osdep::JoinPath(path, WString(part));
  }
  path = kv::hbq::osdep::JoinPath(path, WString(fileName.c_str()));
  return m_programs->open(std::u16string(path.c_str(), path.length()));
}

void ProjectsInterface::showHelp() {
  if (auto program = runHostVI(u"GDE Help.vi")) program->run(nullptr);
}

bool ProjectsInterface::runItemProgram(const char16_t* fileName, const std::u16string& itemPath) {
  auto program = runHostVI(fileName);
  if (!program) return false;
  program->setString(11, ToAnsi(itemPath));
  program->run(nullptr);
  return program->getBoolean(3);
}

bool ProjectsInterface::importVariables(const std::u16string& itemPath) {
  return runItemProgram(u"GDE Import.vi", itemPath);
}
bool ProjectsInterface::exportVariables(const std::u16string& itemPath) {
  return runItemProgram(u"GDE Export.vi", itemPath);
}
bool ProjectsInterface::createBoundVariables(const std::u16string& itemPath) {
  return runItemProgram(u"GDE Create Bound Variables.vi", itemPath);
}
bool ProjectsInterface::createVariables(const std::u16string& itemPath) {
  return runItemProgram(u"GDE Create N Variables.vi", itemPath);
}
bool ProjectsInterface::canModifyLibrary(const std::u16string& itemPath) {
  return runItemProgram(u"GDE Can Modify Library.vi", itemPath);
}

std::u16string ProjectsInterface::runDialogProgram(const std::u16string& cellText,
                                                   const std::u16string& fileName,
                                                   TopLevelWindow* window) {
  auto program = runHostVI(fileName);
  if (!program) return cellText;
  program->setString(11, ToAnsi(cellText));
  program->setString(10, ToAnsi(m_currentVariablePath));
  WindowDisabler disabled(window);
  program->run(disabled.handle());
  // The program's wide text is kept as it is: characters outside the narrow code page stay.
  return program->getString(3);
}

void ProjectsInterface::describeDataType(const Bytes& descriptor, TopLevelWindow* window) {
  auto program = runHostVI(u"GDE Describe TD.vi");
  if (!program) return;
  program->setBytes(11, descriptor);
  WindowDisabler disabled(window);
  program->run(disabled.handle());
}

Bytes ProjectsInterface::customDataType(TopLevelWindow* window) {
  auto program = runHostVI(u"GDE Custom TD.vi");
  if (!program) return {};
  {
    WindowDisabler disabled(window);
    program->run(disabled.handle());
  }
  bool useDouble = program->getBoolean(3);
  Bytes chosen = program->getBytes(2);
  return useDouble ? m_dataTypes.descriptorOf(u"Double") : chosen;
}

int32_t ProjectsInterface::compareDataTypes(const Bytes& a, const Bytes& b) {
  if (!m_compareProgram) m_compareProgram = runHostVI(u"GDE Compare TDs.vi");
  if (!m_compareProgram) return 1;
  m_compareProgram->setBytes(11, a);
  m_compareProgram->setBytes(10, b);
  m_compareProgram->run(nullptr);
  return m_compareProgram->getInteger(3);
}

}  // namespace dk::gridedit
