/*
 * Carries out the editor's requests against the host. The registered table models and attached
 * providers are kept under one lock. Project items are walked through ProjectItemRequest to find
 * shared variables and their folder paths, and the host's item notices become calls on every model
 * that shows the variable. Property values travel as texts between the models and the host's
 * variable functions, and a name ending in a colon means a feature pack. writeProperty stages a
 * rename under its own lock, and the commit for that same variable applies it. Host programs are
 * found under the executable folder and opened through the program source.
 */
#include "projectsinterface.h"

#include <algorithm>
#include <cstring>

#include "boundhost.h"
#include "osdep/paths.h"
#include "projectitemrequest.h"
#include "projectprograms.h"
#include "strings/codepage1252.h"
#include "uiplatform.h"

namespace dk::gridedit {

using dk::com::BSTR;
using dk::com::CkvComPtr;
using dk::com::Failed;
using dk::com::Succeeded;
using dk::project::IdkPropertyBagSource;

namespace {

// The property ids the commit copies into the item's property bag.
const std::vector<int32_t> kCommitPropertyIds = {0, 1, 2, 3, 4, 5, 6, 7};

// A text as a Pascal text of the ANSI code page, cut at 255 bytes.
std::vector<uint8_t> PascalText(const std::u16string& text) {
  // Example: an ANSI text of 300 bytes is cut to 255 and prefixed by the length byte 255, and
  // "abc" gives {3, 'a', 'b', 'c'}. The cut keeps the length within one byte.
  Bytes bytes = ToAnsi(text);
  if (bytes.size() > 255) bytes.resize(255);
  std::vector<uint8_t> pascal(bytes.size() + 1);
  pascal[0] = static_cast<uint8_t>(bytes.size());
  std::memcpy(pascal.data() + 1, bytes.data(), bytes.size());
  return pascal;
}

// Each byte as the character of the same number.
std::u16string FromLatin1(const Bytes& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Each byte goes through uint8_t first, so bytes from 0x80 up give characters 128 to 255 rather
  // than sign-extended values.
  for (char b : bytes) out.push_back(static_cast<char16_t>(static_cast<uint8_t>(b)));
  return out;
}

// Enumerates the item's children, one at a time; fn gets each counted child.
template <typename Fn>
void ForEachChild(IdkProjectItem* item, Fn fn) {
  // A failed request may still have handed back an enumerator, so it is released here. Each Next
  // call asks for one child, whose reference is adopted and released after fn returns.
  ProjectItemRequest request(item);
  IdkEnumProjectItems* raw = nullptr;
  if (Failed(request.getChildren(&raw)) || !raw) {
    if (raw) raw->Release();
    return;
  }
  CkvComPtr<IdkEnumProjectItems> children = CkvComPtr<IdkEnumProjectItems>::Adopt(raw);
  for (;;) {
    IdkProjectItem* child = nullptr;
    uint32_t fetched = 0;
    dk::com::HRESULT hr = children->Next(1, &child, &fetched);
    // S_FALSE or a null child ends the enumeration. fn returning false stops it early, as
    // siblingHasName does on its first match.
    if (hr == dk::com::S_FALSE || !child) {
      if (child) child->Release();
      break;
    }
    CkvComPtr<IdkProjectItem> held = CkvComPtr<IdkProjectItem>::Adopt(child);
    if (!fn(held.get())) break;
  }
}

bool EndsWithColon(const std::u16string& name) { return !name.empty() && name.back() == u':'; }

// Only called after EndsWithColon, so the name is never empty here: "Logging:" gives "Logging".
std::u16string WithoutLast(const std::u16string& name) {
  return name.substr(0, name.size() - 1);
}

}  // namespace

Bytes ToAnsi(const std::u16string& text) {
  // One byte is reserved per UTF-16 unit, then the text is cut to the byte count WideToCp1252
  // reports.
  Bytes out(text.size(), '\0');
  int32 n = WideToCp1252(text.data(), static_cast<int32>(text.size()), out.data());
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::u16string FromAnsi(const Bytes& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Each byte maps to one character through the code page 1252 table. The cast to uint8 keeps
  // bytes from 0x80 up positive.
  for (char b : bytes) out.push_back(Cp1252ToWide(static_cast<uint8>(b)));
  return out;
}

IdkProjectItem* VariableInterface::projectItem() const {
  UiCheck(m_projItem != nullptr, "m_projItem");
  return m_projItem;
}

uintptr_t VariableInterface::variableHandle() const {
  UiCheck(m_projItem != nullptr, "m_projItem");
  return m_variable;
}

ProjectsInterface::ProjectsInterface(VariableFunctions* functions, HostProgramSource* programs,
                                     std::u16string exeDirectory, HostConfig* config)
    : m_functions(functions),
      m_programs(programs),
      m_config(config),
      m_exeDirectory(std::move(exeDirectory)) {
  // With no source given, the adapter makes and owns a ProjectProgramSource over itself. So
  // m_programs is never null after construction, and runHostVI then opens programs through the
  // first attached provider's site.
  if (!m_programs) {
    m_ownPrograms = std::make_unique<ProjectProgramSource>(this);
    m_programs = m_ownPrograms.get();
  }
}

ProjectsInterface::~ProjectsInterface() = default;

ProjectsInterface* ProjectsInterface::instance() {
  static BoundVariableFunctions functions;
  static BoundHostConfig config;
  // The lambda runs once, on the first call, and the adapter is never deleted. The static
  // functions and config it points at are initialised before it, because control reaches their
  // declarations first.
  static ProjectsInterface* adapter = [] {
    kv::hbq::WString folder = kv::hbq::osdep::GetExeDirectory();
    return new ProjectsInterface(&functions, nullptr,
                                 std::u16string(folder.c_str(), folder.length()), &config);
  }();
  return adapter;
}

// Registries.

void ProjectsInterface::registerModel(ModelSink* model) {
  std::lock_guard<std::mutex> guard(m_registryLock);
  m_models.push_back(model);
}

void ProjectsInterface::unregisterModel(ModelSink* model) {
  std::lock_guard<std::mutex> guard(m_registryLock);
  auto last = std::find(m_models.rbegin(), m_models.rend(), model);
  // Only the last matching entry is removed, so a model registered twice stays registered once.
  // std::next(last).base() turns the reverse iterator into the forward iterator of the same
  // element.
  if (last != m_models.rend()) m_models.erase(std::next(last).base());
}

bool ProjectsInterface::hasModel(ModelSink* model) const {
  std::lock_guard<std::mutex> guard(m_registryLock);
  return std::find(m_models.begin(), m_models.end(), model) != m_models.end();
}

std::vector<ModelSink*> ProjectsInterface::models() const {
  std::lock_guard<std::mutex> guard(m_registryLock);
  return m_models;
}

void ProjectsInterface::addProvider(ProjectProvider* provider) {
  std::lock_guard<std::mutex> guard(m_registryLock);
  m_providers.push_back(provider);
}

std::vector<ProjectProvider*> ProjectsInterface::providers() const {
  std::lock_guard<std::mutex> guard(m_registryLock);
  return m_providers;
}

dk::com::CkvComPtr<dk::com::IUnknown> ProjectsInterface::firstProviderSite() const {
  std::lock_guard<std::mutex> guard(m_registryLock);
  if (m_providers.empty()) return {};
  return m_providers.front()->hostSite();
}

void ProjectsInterface::removeProject(ProjectProvider* provider, IdkProjectItem* projectItem) {
  {
    std::lock_guard<std::mutex> guard(m_registryLock);
    auto last = std::find(m_providers.rbegin(), m_providers.rend(), provider);
    if (last != m_providers.rend()) m_providers.erase(std::next(last).base());
  }
  std::u16string name = itemName(projectItem);
  for (ModelSink* model : models()) model->postRemoveProject(name);
}

void ProjectsInterface::setLoomhost(ILoomhost* loomhost) {
  std::lock_guard<std::mutex> guard(m_loomhostLock);
  // Only the first loomhost is kept. Each call, whatever pointer it passes, adds a reference to
  // the kept one.
  if (!m_loomhost) m_loomhost = loomhost;
  if (m_loomhost) m_loomhost->AddRef();
}

void ProjectsInterface::releaseLoomhost() {
  std::lock_guard<std::mutex> guard(m_loomhostLock);
  // Release returns the remaining count. At zero the pointer is cleared, so loomhost() returns
  // null and a later setLoomhost can keep a new one.
  if (m_loomhost && m_loomhost->Release() == 0) m_loomhost = nullptr;
}

ILoomhost* ProjectsInterface::loomhost() const {
  std::lock_guard<std::mutex> guard(m_loomhostLock);
  return m_loomhost;
}

template <typename Fn>
void ProjectsInterface::forEachModelShowing(const VariableInterface& variable, Fn fn) {
  // A model may go (its window closes) while an earlier one runs events: each is checked
  // again just before it is used.
  for (ModelSink* model : models()) {
    if (hasModel(model) && model->containsVariable(variable)) fn(model);
  }
}

// Items.

std::u16string ProjectsInterface::itemName(IdkProjectItem* item) {
  if (!item) return {};
  ProjectItemRequest request(item);
  BSTR name = nullptr;
  std::u16string text;
  // Empty text when the request fails or gives no name; the BSTR is freed on both paths.
  if (Succeeded(request.getName(&name)) && name) {
    text.assign(name, dk::com::SysStringLen(name));
  }
  dk::com::SysFreeString(name);
  return text;
}

GUID ProjectsInterface::itemClass(IdkProjectItem* item) {
  if (!item) return dk::com::GUID_NULL;
  ProjectItemRequest request(item);
  ProjectItemInfo info = dk::project::EmptyProjectItemInfo();
  GUID itemClass = dk::com::GUID_NULL;
  // GUID_NULL unless getInfo succeeds. The info is freed either way, since it starts out empty.
  if (Succeeded(request.getInfo(&info))) itemClass = info.itemClass;
  dk::project::FreeProjectItemInfo(info);
  return itemClass;
}

std::u16string ProjectsInterface::itemFolderPath(IdkProjectItem* item) {
  std::u16string path;
  // Walks up one parent per turn, putting that parent's name and "/" in front. Example: for a
  // variable in Library under Project, the turns give "Library/", then "Project/Library/", then a
  // null parent whose empty name gives "/Project/Library/", which ends the loop. A failed
  // getParent ends the walk with what was built so far.
  CkvComPtr<IdkProjectItem> current(item);
  while (current) {
    ProjectItemRequest request(current.get());
    IdkProjectItem* parent = nullptr;
    if (Failed(request.getParent(&parent))) {
      if (parent) parent->Release();
      break;
    }
    CkvComPtr<IdkProjectItem> held = CkvComPtr<IdkProjectItem>::Adopt(parent);
    path = itemName(held.get()) + u"/" + path;
    current = held;
  }
  return path;
}

std::u16string ProjectsInterface::itemPathText(IdkProjectItem* item) {
  UiCheck(item != nullptr, "item");
  return itemFolderPath(item) + u"/" + itemName(item);
}

VariableInterface ProjectsInterface::variableOf(IdkProjectItem* item) {
  // Only items of the shared-variable class give a variable. The handle stays 0 when the host
  // object cannot be had, but the item is still set.
  if (!item || !(itemClass(item) == kSharedVariableClass)) return {};
  ProjectItemRequest request(item);
  IdkVariableObject* object = nullptr;
  uintptr_t handle = 0;
  if (Succeeded(request.getHostObject(&object)) && object) {
    object->GetVariable(&handle);
  }
  if (object) object->Release();
  return VariableInterface{item, handle};
}

int32_t ProjectsInterface::countVariables(IdkProjectItem* item) {
  if (!UiCheck(item != nullptr, "item")) return 0;
  // A variable counts once and its children are not visited; any other item sums its children
  // recursively. Example: a folder holding two variables and a subfolder with three gives 5.
  if (!variableOf(item).isNull()) return 1;
  int32_t count = 0;
  ForEachChild(item, [&](IdkProjectItem* child) {
    count += countVariables(child);
    return true;
  });
  return count;
}

void ProjectsInterface::addItemVariables(IdkProjectItem* item, ModelSink* model,
                                         ProgressSink* progress, std::vector<int32_t>* rows) {
  if (!UiCheck(item != nullptr, "item")) return;
  VariableInterface variable = variableOf(item);
  // For a variable, the name, folder and every column value are read before the model adds the
  // row. Progress steps once per variable, before the row is added.
  if (!variable.isNull()) {
    std::u16string name = itemName(item);
    std::u16string folder = itemFolderPath(item);
    std::vector<std::u16string> values = readAllProperties(variable);
    if (progress) progress->step();
    int32_t row = model->addVariable(variable, name, folder, values);
    if (rows) rows->push_back(row);
    return;
  }
  // A non-variable item recurses into its children, in enumeration order.
  ForEachChild(item, [&](IdkProjectItem* child) {
    addItemVariables(child, model, progress, rows);
    return true;
  });
}

bool ProjectsInterface::commitVariable(const VariableInterface& variable) {
  ProjectItemRequest request(variable.projectItem());
  // request.commit is given this adapter. Afterwards the name staged for this variable, if any, is
  // read under the lock and the models are told outside it. So the models show whatever name is
  // staged after the commit, which commitOperation may have set back to the previous one. The
  // staged rename is not cleared here.
  bool committed = request.commit(this, variable);
  std::u16string name;
  {
    std::lock_guard<std::mutex> guard(m_renameLock);
    if (m_pendingVariable == variable.m_variable) name = m_pendingName;
  }
  if (!name.empty()) {
    forEachModelShowing(variable,
                        [&](ModelSink* model) { model->renameVariable(variable, name); });
  }
  return committed;
}

bool ProjectsInterface::commitOperation(const VariableInterface& variable) {
  std::u16string pending;
  {
    std::lock_guard<std::mutex> guard(m_renameLock);
    // A rename staged for another variable stays for that variable's commit.
    if (!m_pendingName.empty() && m_pendingVariable == variable.m_variable) {
      pending = m_pendingName;
    }
  }
  if (!pending.empty()) {
    // A name that a sibling already has is not sent: the staged name goes back to the previous one
    // and the commit counts as successful. The variable is checked again under the lock, since
    // another rename may have been staged between the two locks. The variable's own item is among
    // the siblings, so its current name also counts as taken.
    if (siblingHasName(pending, variable)) {
      std::lock_guard<std::mutex> guard(m_renameLock);
      if (m_pendingVariable == variable.m_variable) m_pendingName = m_previousName;
      return true;
    }
    // A host that refuses the name has not renamed the variable.
    return m_functions->setName(variable.m_variable, ToAnsi(pending)) == 0;
  }
  // Without a staged rename, the variable's properties go into the item's property bag. An item
  // with no bag source or no bag has nothing to commit, and succeeds.
  CkvComPtr<IdkPropertyBagSource> source;
  IdkProjectItem* item = variable.projectItem();
  if (!item ||
      Failed(item->QueryInterface(dk::project::IID_IdkPropertyBagSource, source.ReceiveVoid())) ||
      !source) {
    return true;
  }
  CkvComPtr<dk::com::IUnknown> bag;
  source->GetPropertyBag(bag.Receive());
  if (!bag) return true;
  // Properties the host did not take are not committed, whatever their validity.
  if (m_functions->variableToPropertyBag(variable.m_variable, bag.get(), kCommitPropertyIds) !=
      0) {
    return false;
  }
  // Once the host has taken the properties, the result is the host's validity verdict.
  return validateAttributes(variable);
}

bool ProjectsInterface::siblingHasName(const std::u16string& name,
                                       const VariableInterface& variable) {
  IdkProjectItem* parent = nullptr;
  {
    ProjectItemRequest request(variable.projectItem());
    if (Failed(request.getParent(&parent)) || !parent) {
      if (parent) parent->Release();
      return false;
    }
  }
  CkvComPtr<IdkProjectItem> held = CkvComPtr<IdkProjectItem>::Adopt(parent);
  // found is overwritten for each child, but the loop stops at the first match, so it ends true
  // exactly when some child's name matches.
  bool found = false;
  ForEachChild(held.get(), [&](IdkProjectItem* child) {
    found = itemName(child) == name;
    return !found;
  });
  return found;
}

bool ProjectsInterface::validateAttributes(const VariableInterface& variable) {
  int32_t valid = 0;
  // A failing call is only logged. The result still comes from the flag, which stays 0, meaning
  // invalid, if the host did not set it.
  if (m_functions->validateAttributes(variable.m_variable, valid) != 0) {
    Ui().debugOutput("valididty error\n");
  }
  return valid != 0;
}

// Notices.

void ProjectsInterface::refreshVariable(IdkProjectItem* item) {
  std::vector<ModelSink*> open = models();
  // The notice is ignored when the only open model is committing. With two or more models, or one
  // that is not committing, the values are read again and loaded.
  if (open.size() == 1 && open.front()->isCommitting()) return;
  VariableInterface variable = variableOf(item);
  if (variable.isNull()) return;
  std::vector<std::u16string> values = readAllProperties(variable);
  forEachModelShowing(variable, [&](ModelSink* model) { model->loadValues(variable, values); });
}

void ProjectsInterface::itemNameChanged(IdkProjectItem* item) {
  // While any rename is staged, name notices are ignored and the commit renames the rows. A
  // renamed non-variable item changes the folder paths of the variables below it, so it is handled
  // as a move.
  if (!pendingName().empty()) return;
  VariableInterface variable = variableOf(item);
  if (variable.isNull()) {
    itemMoved(item);
    return;
  }
  std::u16string name = itemName(item);
  forEachModelShowing(variable, [&](ModelSink* model) { model->renameVariable(variable, name); });
}

void ProjectsInterface::itemMoved(IdkProjectItem* item) {
  if (!UiCheck(item != nullptr, "item")) return;
  VariableInterface variable = variableOf(item);
  // A non-variable item recurses, so every variable below it gets its new folder path.
  if (variable.isNull()) {
    ForEachChild(item, [&](IdkProjectItem* child) {
      itemMoved(child);
      return true;
    });
    return;
  }
  std::u16string path = itemFolderPath(item);
  forEachModelShowing(variable,
                      [&](ModelSink* model) { model->setVariablePath(variable, path); });
}

void ProjectsInterface::removeVariable(IdkProjectItem* item) {
  VariableInterface variable = variableOf(item);
  // An item that is not a shared variable fails the check, and no model is touched.
  if (!UiCheck(!variable.isNull(), "variable")) return;
  forEachModelShowing(variable, [&](ModelSink* model) { model->removeVariable(variable); });
}

// Configuration and feature packs.

std::u16string ProjectsInterface::readConfig(const std::u16string& key,
                                             const std::u16string& defaultValue) {
  if (!m_config) return defaultValue;
  // The key is passed as a Pascal text. The 256-byte buffer holds a length byte and up to 255
  // bytes, and it is zeroed so a value the host leaves unwritten reads as empty. A nonzero result
  // gives the default.
  std::vector<uint8_t> pascalKey = PascalText(key);
  uint8_t value[256] = {};
  if (m_config->read(pascalKey.data(), value) != 0) return defaultValue;
  // The value's bytes become characters of the same number, byte for byte.
  return FromLatin1(Bytes(reinterpret_cast<const char*>(value + 1), value[0]));
}

void ProjectsInterface::writeConfig(const std::u16string& key, const std::u16string& value) {
  if (!m_config) return;
  std::vector<uint8_t> pascalKey = PascalText(key);
  // Both key and value are cut at 255 ANSI bytes, and the write's result is not checked.
  std::vector<uint8_t> pascalValue = PascalText(value);
  m_config->write(pascalKey.data(), pascalValue.data());
}

std::vector<std::u16string> ProjectsInterface::featurePackNames(bool firstListOnly) {
  std::vector<Bytes> first;
  std::vector<Bytes> second;
  try {
    m_functions->featurePackNames(first, second);
  } catch (const std::exception&) {
    // A list the host filled wrongly gives what was read before the fault.
  }
  std::vector<std::u16string> names;
  // Names are taken byte for byte. The first list comes first, so its count marks where the second
  // list begins.
  for (const Bytes& name : first) names.push_back(FromLatin1(name));
  if (!firstListOnly) {
    for (const Bytes& name : second) names.push_back(FromLatin1(name));
  }
  return names;
}

std::vector<std::u16string> ProjectsInterface::otherFeaturePacks() {
  std::vector<std::u16string> all = featurePackNames(false);
  // The host is asked twice. The first list's count, taken from the second call, is dropped from
  // the front of the full list, and min keeps the start inside it should the two calls disagree.
  // Example: 3 variable types and 2 feature packs give the 2 packs.
  std::size_t firstCount = featurePackNames(true).size();
  return std::vector<std::u16string>(all.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(firstCount, all.size())),
                                     all.end());
}

bool ProjectsInterface::hasLoggingOrRealTime() {
  for (const auto& name : featurePackNames(false)) {
    // Both lists are searched, so a variable type with either name also counts.
    if (name == u"Logging" || name == u"Real-Time Features") return true;
  }
  return false;
}

std::u16string ProjectsInterface::pendingName() const {
  std::lock_guard<std::mutex> guard(m_renameLock);
  return m_pendingName;
}

std::u16string ProjectsInterface::previousName() const {
  std::lock_guard<std::mutex> guard(m_renameLock);
  return m_previousName;
}

void ProjectsInterface::clearPendingRename() {
  std::lock_guard<std::mutex> guard(m_renameLock);
  m_pendingName.clear();
  m_previousName.clear();
  m_pendingVariable = 0;
}

std::u16string ProjectsInterface::readProperty(const std::u16string& name,
                                               const VariableInterface& variable) {
  // Example: "varType" asks the host for the type and gives empty text on failure. "Logging:"
  // gives "True" or "False" for the Logging pack. Any other name is read as an attribute, and an
  // attribute the variable lacks gives empty text.
  if (name == u"varType") {
    Bytes type;
    return m_functions->getVarType(variable.m_variable, type) == 0 ? FromAnsi(type)
                                                               : std::u16string();
  }
  if (name == u"dataType") return dataTypeName(variable);
  if (EndsWithColon(name)) {
    return isFeaturePackEnabled(variable, WithoutLast(name)) ? u"True" : u"False";
  }
  int32_t flag = 0;
  Bytes hostName = ToAnsi(name);
  m_functions->hasAttribute(variable.m_variable, hostName, flag);
  if (flag == 0) return {};
  Bytes value;
  m_functions->getAttribute(variable.m_variable, hostName, value);
  return FromAnsi(value);
}

bool ProjectsInterface::writeProperty(const std::u16string& name,
                                      const VariableInterface& variable,
                                      const std::u16string& value) {
  // The rename is only staged here. The previous name is read before the lock is taken. A new
  // staging replaces any earlier one, whichever variable that one was for.
  if (name == u"Name") {
    std::u16string previous = itemName(variable.m_projItem);
    std::lock_guard<std::mutex> guard(m_renameLock);
    m_previousName = std::move(previous);
    m_pendingName = value;
    m_pendingVariable = variable.m_variable;
  } else if (name == u"varType") {
    m_functions->setVarType(variable.m_variable, ToAnsi(value));
  } else if (name == u"dataType") {
    // A text that names no data type would clear the variable's type: refuse it.
    Bytes descriptor;
    if (!m_dataTypes.descriptorFromText(value, descriptor)) return false;
    m_functions->setDataTypeStr(variable.m_variable, descriptor);
  } else if (EndsWithColon(name)) {
    // Only the exact text "True" enables the pack; any other value disables it.
    if (value == u"True") {
      enableFeaturePack(variable, WithoutLast(name));
    } else {
      disableFeaturePack(variable, WithoutLast(name));
    }
  } else {
    // Any other name is set as an attribute, with both name and value in the ANSI code page. Every
    // branch except an unknown data type returns true.
    m_functions->setAttribute(variable.m_variable, ToAnsi(name), ToAnsi(value));
  }
  return true;
}

std::vector<std::u16string> ProjectsInterface::readAllProperties(
    const VariableInterface& variable) {
  // The column host names come from the PropertyManager made over this adapter.
  return readAllProperties(PropertyManager::instance(*this).hostNames(), variable);
}

std::vector<std::u16string> ProjectsInterface::readAllProperties(
    const std::vector<std::u16string>& hostNames, const VariableInterface& variable) {
  std::vector<std::u16string> values;
  values.reserve(hostNames.size());
  // Values come back in the order of hostNames, one per name.
  for (const auto& name : hostNames) values.push_back(readProperty(name, variable));
  return values;
}

bool ProjectsInterface::isFeaturePackEnabled(const VariableInterface& variable,
                                             const std::u16string& pack) {
  uint8_t flag = 0;
  m_functions->isFeaturePackEnabled(variable.m_variable, ToAnsi(pack), flag);
  return flag != 0;
}

void ProjectsInterface::enableFeaturePack(const VariableInterface& variable,
                                          const std::u16string& pack) {
  // The host is called only when the state would change, so enabling an enabled pack, or disabling
  // a disabled one, does nothing.
  if (!isFeaturePackEnabled(variable, pack)) m_functions->setFeaturePack(variable.m_variable, ToAnsi(pack));
}

void ProjectsInterface::disableFeaturePack(const VariableInterface& variable,
                                           const std::u16string& pack) {
  if (isFeaturePackEnabled(variable, pack)) m_functions->unsetFeaturePack(variable.m_variable, ToAnsi(pack));
}

Bytes ProjectsInterface::variableDataType(const VariableInterface& variable) {
  Bytes descriptor;
  m_functions->getDataTypeStr(variable.m_variable, descriptor);
  return descriptor;
}

Bytes ProjectsInterface::decodeCustomType(const std::u16string& value) {
  std::size_t prefix = std::char_traits<char16_t>::length(kCustomPrefix);
  // As many characters as the prefix holds are dropped without being compared. A text no longer
  // than the prefix decodes as empty.
  return DecodeBase64Lenient(value.size() > prefix ? value.substr(prefix) : std::u16string());
}

std::u16string ProjectsInterface::dataTypeName(const VariableInterface& variable) {
  // nameOf is given a comparator that runs the host's compare program for each pair it tests.
  return m_dataTypes.nameOf(variableDataType(variable), [this](const Bytes& a, const Bytes& b) {
    return compareDataTypes(a, b);
  });
}

std::vector<std::u16string> ProjectsInterface::loadDataTypes() {
  // The flag is set before the program runs, so a failed load is not retried and the list then
  // holds only the custom entry. Later calls return the cached list.
  if (m_dataTypesLoaded) return m_dataTypeList;
  m_dataTypesLoaded = true;
  std::vector<NamedType> types;
  if (auto program = runHostVI(u"GDE Get TDs.vi")) {
    program->run(nullptr);
    // Terminal 3 gives the names, terminal 2 one block of descriptors, and terminal 1 the length
    // texts. The length texts pass through the ANSI code page and back before all three go to
    // SplitTypeList.
    std::vector<std::u16string> names = program->getStringArray(3);
    Bytes block = program->getBytes(2);
    std::vector<std::u16string> lengths;
    for (const auto& text : program->getStringArray(1)) lengths.push_back(FromAnsi(ToAnsi(text)));
    types = SplitTypeList(names, block, lengths, nullptr);
  }
  m_dataTypes.load(types);
  for (const auto& t : types) m_dataTypeList.push_back(t.name);
  // The custom entry always ends the list, after the loaded names.
  m_dataTypeList.emplace_back(kCustomEntry);
  return m_dataTypeList;
}

std::unique_ptr<HostProgram> ProjectsInterface::runHostVI(const std::u16string& fileName) {
  if (!m_programs) return nullptr;
  using kv::hbq::WString;
  WString path(m_exeDirectory.c_str());
  // The path is the executable folder, then resource, dialog, variable and GDE, then the file
  // name, each part joined by JoinPath.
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
  // The item path goes in on terminal 11, and terminal 3 is read after the run as the result.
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
  // Terminal 11 gets the cell text and terminal 10 the path last given to setCurrentVariablePath.
  // The program runs with the disabler's handle as its owner window.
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
  // Terminal 3 true picks the descriptor of "Double" instead of the one the program chose.
  return useDouble ? m_dataTypes.descriptorOf(u"Double") : chosen;
}

int32_t ProjectsInterface::compareDataTypes(const Bytes& a, const Bytes& b) {
  // The compare program is opened on first use and kept for every later comparison. An open that
  // fails is tried again on the next call, and until one succeeds every pair counts as different.
  if (!m_compareProgram) m_compareProgram = runHostVI(u"GDE Compare TDs.vi");
  if (!m_compareProgram) return 1;
  m_compareProgram->setBytes(11, a);
  m_compareProgram->setBytes(10, b);
  m_compareProgram->run(nullptr);
  return m_compareProgram->getInteger(3);
}

}  // namespace dk::gridedit
