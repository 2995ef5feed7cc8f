/*
 * Builds the property records from the column file and links them to each other. Both constructors
 * end in load, which parses the XML and reads the Property elements in pre-order, with groups
 * recursing into their nested elements. It then fills the id-to-index map and uses that map to
 * resolve dependents, parent and child indexes, and default-rule conditions. Last, it hands the
 * host's lists to the DataType and VarType records. While reading, m_currentId holds the id of the
 * record being read, so every reported error names that property. DependancyMap keeps four
 * parallel vectors with one entry per rule.
 */
#include "propertymanager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "diagnostics/debugoutput.h"
#include "numbertext.h"
#include "osdep/paths.h"
#include "osdep/systempath.h"
#include "xmlreader.h"

namespace dk::gridedit {

namespace {

// Converts UTF-16 to UTF-8. U+20AC becomes E2 82 AC, and the pair D83D DE00 combines to U+1F600
// and takes four bytes. A lone surrogate is written as a three-byte sequence of its own value.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The pre-increment consumes the low surrogate, so the loop skips it.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | c >> 6));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | c >> 12));
      out.push_back(char(0x80 | (c >> 6 & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | c >> 18));
      out.push_back(char(0x80 | (c >> 12 & 0x3F)));
      out.push_back(char(0x80 | (c >> 6 & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The column-file errors reach the debug output as warnings: loading goes on.
void DebugSinkReport(const std::u16string& location, const std::u16string& message,
                     const char* unit) {
  std::string line = Utf8(location) + ": " + Utf8(message);
  DebugOutput(__FILE__, __LINE__, unit, kDbgSevWarn, line.c_str());
}

}  // namespace

// ---- DependancyMap

void DependancyMap::clear() {
  m_values.clear();
  m_conditionNames.clear();
  m_conditionIndexes.clear();
  m_expectedTexts.clear();
}

// Each vector gets a slot so all four stay the same length; the new rule starts with no
// conditions.
void DependancyMap::addRule(CellValue value) {
  m_values.push_back(std::move(value));
  m_conditionNames.emplace_back();
  m_conditionIndexes.emplace_back();
  m_expectedTexts.emplace_back();
}

// Appends to the last rule, so at least one addRule must come first.
void DependancyMap::addCondition(std::u16string propertyId, std::u16string expectedText) {
  m_conditionNames.back().push_back(std::move(propertyId));
  // Stays 0 until resolve replaces it with the property's index.
  m_conditionIndexes.back().push_back(0);
  m_expectedTexts.back().push_back(std::move(expectedText));
}

// A name missing from the map resolves to 0, so that condition then tests the first property's
// text.
void DependancyMap::resolve(const std::map<std::u16string, int32_t>& indexById) {
  for (std::size_t rule = 0; rule < m_values.size(); ++rule) {
    auto& indexes = m_conditionIndexes[rule];
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      auto found = indexById.find(m_conditionNames[rule][k]);
      indexes[k] = found == indexById.end() ? 0 : found->second;
    }
  }
}

CellValue DependancyMap::evaluate(const PropertyRow& row) const {
  const CellValue* value = matchingValue(row);
  return value ? *value : CellValue();
}

// Rules are tried in insertion order. A rule without conditions always holds, so the closing empty
// rule from readDefaults catches every row that earlier rules miss. The pointer refers into
// m_values and stays valid only until the rules change.
const CellValue* DependancyMap::matchingValue(const PropertyRow& row) const {
  for (std::size_t rule = 0; rule < m_values.size(); ++rule) {
    bool holds = true;
    const auto& indexes = m_conditionIndexes[rule];
    for (std::size_t k = 0; k < indexes.size() && holds; ++k) {
      holds = row.propertyTextIs(indexes[k], m_expectedTexts[rule][k]);
    }
    if (holds) return &m_values[rule];
  }
  return nullptr;
}

// Deduplicates with a linear search, so a property named in several rules appears once.
std::vector<std::u16string> DependancyMap::dependencyNames() const {
  std::vector<std::u16string> names;
  for (const auto& rule : m_conditionNames) {
    for (const auto& name : rule) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

// ---- PropertyInfo

void PropertyInfo::setName(const std::u16string& name) {
  m_name = name;
  // The feature pack is the text before the first colon: "Pack:Field" gives "Pack", and a name
  // without a colon gives an empty pack.
  std::size_t colon = name.find(u':');
  m_featurePack = colon == std::u16string::npos ? std::u16string() : name.substr(0, colon);
}

// ---- PropertyManager

PropertyManager::PropertyManager(PropertyHost& host, const std::u16string& columnFilePath,
                                 PropertyErrorSink sink)
    : m_sink(sink ? std::move(sink) : PropertyErrorSink(DebugSinkReport)) {
  // The error_code overload means a missing or inaccessible path gives false instead of throwing.
  std::filesystem::path path(columnFilePath);
  std::error_code error;
  bool exists = std::filesystem::is_regular_file(path, error);
  std::string bytes;
  bool readable = false;
  if (exists) {
    std::ifstream file(path, std::ios::binary);
    if (file) {
      bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      // A failed open or a bad read passes null bytes, and load reports that as "Could not open".
      readable = !file.bad();
    }
  }
  load(host, readable ? &bytes : nullptr, exists);
}

PropertyManager::PropertyManager(PropertyHost& host, const std::string* columnFile,
                                 bool fileExists, PropertyErrorSink sink)
    : m_sink(sink ? std::move(sink) : PropertyErrorSink(DebugSinkReport)) {
  load(host, columnFile, fileExists);
}

namespace {

// The file calls take the system's form of a path; the host's folder comes in Windows form,
// whose drive Z: stands for the root folder on POSIX systems.
std::u16string SystemFormOf(const std::u16string& windowsPath) {
  kv::hbq::String system;
  // If the conversion fails, the Windows form is used unchanged.
  if (!kv::hbq::osdep::SystemPathOf(kv::hbq::WString(windowsPath.c_str()), &system)) {
    return windowsPath;
  }
  return std::filesystem::path(std::string(system.c_str(), system.length())).u16string();
}

}  // namespace

PropertyManager& PropertyManager::instance(PropertyHost& host) {
  // This function-local static is built once, on the first call, and never destroyed; the host
  // passed to later calls is not used.
  static PropertyManager* manager = new PropertyManager(
      host, SystemFormOf(columnFilePath(std::u16string(kv::hbq::osdep::GetExeDirectory().c_str()))));
  return *manager;
}

std::u16string PropertyManager::columnFilePath(const std::u16string& exeDirectory) {
  // Plain concatenation, so exeDirectory must already end with a separator.
  return exeDirectory + u"resource/Framework/Providers/GrideditColumns.xml";
}

void PropertyManager::reportError(const std::u16string& message) {
  // Before any property is read, m_currentId is empty, which gives the location "XML Parsing ()".
  m_sink(u"XML Parsing (" + m_currentId + u")", message, "PropertyManager");
}

void PropertyManager::load(PropertyHost& host, const std::string* columnFile, bool fileExists) {
  // This copy is kept so the VarType record can receive it at the end; m_featurePacks lists the
  // variable types first, then the other packs.
  std::vector<std::u16string> varTypes = host.variableTypes();
  m_featurePacks = varTypes;
  for (auto& pack : host.otherFeaturePacks()) m_featurePacks.push_back(std::move(pack));

  XmlDocument doc;
  if (!fileExists) {
    reportError(u"GrideditColumns.xml not found");
  } else if (!columnFile) {
    reportError(u"Could not open GrideditColumns.xml");
  } else if (!doc.parse(reinterpret_cast<const uint8_t*>(columnFile->data()),
                        columnFile->size())) {
    reportError(u"Could not parse GrideditColumns.xml, it is corrupt");
  } else {
    const std::u16string property = u"Property";
    // Only the root's Property children start the walk; nested ones are reached through recursion.
    int32_t first = doc.firstChildElement(doc.root(), &property);
    if (first >= 0) readPropertyElements(doc, first, {});
    // With duplicate ids, the later record's index wins.
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
      m_indexById[m_properties[i]->m_id] = static_cast<int32_t>(i);
    }
    // Every property named in record i's conditions gets i in its dependents list. A name that is
    // unknown is reported here, yet resolve below still maps it to 0.
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
      for (const auto& name : m_properties[i]->m_defaults.dependencyNames()) {
        auto found = m_indexById.find(name);
        if (found != m_indexById.end()) {
          m_properties[static_cast<std::size_t>(found->second)]->m_dependents.push_back(
              static_cast<int32_t>(i));
        } else {
          reportError(u"Propery Error: Invalid Dependacy! " + m_properties[i]->m_id + u" on " +
                      name);
        }
      }
    }
    for (auto& record : m_properties) {
      auto indexOfId = [this](const std::u16string& id) {
        auto found = m_indexById.find(id);
        return found == m_indexById.end() ? 0 : found->second;
      };
      // A top-level record has an empty parent id, which maps to 0 unless some record has an empty
      // id.
      record->m_parentIndex = indexOfId(record->m_parentId);
      record->m_childIndexes.clear();
      for (const auto& child : record->m_childIds) record->m_childIndexes.push_back(indexOfId(child));
      record->m_defaults.resolve(m_indexById);
    }
  }

  // The host's lists go to the records that hold them; a file without such a record leaves
  // the lists unused rather than giving them to another property.
  std::vector<std::u16string> dataTypes = host.dataTypes();
  // This runs after readEditor, so it replaces any ListItem entries the file gave these records.
  // The host's data types are taken even when the file could not be read, but they only land on a
  // record that exists.
  if (PropertyInfo* record = recordFor(u"DataType")) record->m_listItems = std::move(dataTypes);
  if (PropertyInfo* record = recordFor(u"VarType")) record->m_listItems = std::move(varTypes);
}

PropertyInfo* PropertyManager::recordFor(const char16_t* id) {
  auto found = m_indexById.find(id);
  return found == m_indexById.end() ? nullptr
                                    : m_properties[static_cast<std::size_t>(found->second)].get();
}

std::u16string PropertyManager::childText(const XmlDocument& doc, int32_t element,
                                          const char16_t* name, bool required) {
  std::u16string key(name);
  // A negative element, as passed by readEditor when no Editor exists, counts as a missing child.
  int32_t child = element < 0 ? -1 : doc.firstChildElement(element, &key);
  if (child < 0) {
    if (required) reportError(u"Each Property must have a " + key);
    return {};
  }
  return doc.textOf(child);
}

std::vector<std::u16string> PropertyManager::readPropertyElements(const XmlDocument& doc,
                                                                  int32_t first,
                                                                  const std::u16string& parentId) {
  const std::u16string property = u"Property";
  std::vector<std::u16string> ids;
  for (int32_t e = first; e >= 0; e = doc.nextSiblingElement(e, &property)) {
    // The record is pushed before its children are read, so a parent's index always precedes its
    // children's. The reference stays valid as the vector grows because the unique_ptr owns the
    // object.
    auto owned = std::make_unique<PropertyInfo>();
    PropertyInfo& info = *owned;
    // Errors about a missing ID are reported under this placeholder name.
    m_currentId = u"Unnamed Property";
    info.m_parentId = parentId;
    int32_t group = doc.firstChildElement(e, &property);
    info.m_id = childText(doc, e, u"ID", true);
    m_currentId = info.m_id;
    info.m_displayName = childText(doc, e, u"DisplayName", true);
    info.m_description = childText(doc, e, u"Description", true);
    info.m_isHex = IsTrueText(childText(doc, e, u"IsHex", false));
    m_properties.push_back(std::move(owned));
    ids.push_back(info.m_id);
    // A group reads its nested Property elements with its own id as their parent. It gets no name,
    // defaults or editor, and its empty rule list makes isDisabled true.
    if (group >= 0) {
      std::u16string id = info.m_id;
      std::vector<std::u16string> children = readPropertyElements(doc, group, id);
      info.m_childIds = std::move(children);
      continue;
    }
    std::u16string name = childText(doc, e, u"Name", true);
    // A name such as "Pack:" whose pack the host lacks makes the record hidden. Its single null
    // rule makes it disabled, and it keeps the None editor and an empty name.
    if (!name.empty() && name.back() == u':' &&
        std::find(m_featurePacks.begin(), m_featurePacks.end(),
                  name.substr(0, name.size() - 1)) == m_featurePacks.end()) {
      info.m_hidden = true;
      info.m_defaults.addRule(CellValue());
      continue;
    }
    info.setName(name);
    info.m_hidden = IsTrueText(childText(doc, e, u"Hidden", false));
    info.m_rightJustified = IsTrueText(childText(doc, e, u"RightJustified", false));
    readDefaults(doc, e, info);
    readEditor(doc, e, info);
  }
  return ids;
}

void PropertyManager::readDefaults(const XmlDocument& doc, int32_t element, PropertyInfo& info) {
  info.m_defaults.clear();
  // Each DefaultValue element becomes one rule, and that element's attributes become the rule's
  // conditions, as property id and expected text.
  std::vector<int32_t> values = doc.elementsBelow(element, u"DefaultValue");
  if (values.empty()) reportError(u"Each Property must have at least one Default Value");
  for (int32_t v : values) {
    std::u16string text = doc.textOf(v);
    // The text "[disabled]" gives a null value, which isDisabled reports as disabled.
    info.m_defaults.addRule(text == u"[disabled]" ? CellValue() : CellValue(std::move(text)));
    for (const auto& [key, value] : doc.node(v).attributes) info.m_defaults.addCondition(key, value);
  }
  // This closing rule has no conditions and a null value, so a row that matches no earlier rule is
  // disabled rather than getting no match.
  info.m_defaults.addRule(CellValue());
}

void PropertyManager::readEditor(const XmlDocument& doc, int32_t element, PropertyInfo& info) {
  std::vector<int32_t> editors = doc.elementsBelow(element, u"Editor");
  // With several editors only the first is read. With none, the missing Type is reported, and the
  // empty type then also gives "Unrecognized Editor: ".
  if (editors.size() != 1) reportError(u"Each Property must have one Editor");
  int32_t editor = editors.empty() ? -1 : editors.front();
  std::u16string type = childText(doc, editor, u"Type", true);
  static const std::pair<const char16_t*, EditorKind> kTypes[] = {
      {u"None", EditorKind::None},       {u"Boolean", EditorKind::Boolean},
      {u"BooleanOnOff", EditorKind::Boolean}, {u"List", EditorKind::List},
      {u"String", EditorKind::String},   {u"Integer", EditorKind::Integer},
      {u"PositiveInteger", EditorKind::PositiveInteger}, {u"Float", EditorKind::Float},
      {u"Button", EditorKind::Button},   {u"DataType", EditorKind::DataType},
  };
  // BooleanOnOff shares the Boolean kind but has the fixed texts "on" and "off".
  for (const auto& [text, kind] : kTypes) {
    if (type != text) continue;
    info.m_editorKind = kind;
    if (type == u"Boolean") {
      info.m_trueText = childText(doc, editor, u"True", true);
      info.m_falseText = childText(doc, editor, u"False", true);
    } else if (type == u"BooleanOnOff") {
      info.m_trueText = u"on";
      info.m_falseText = u"off";
    } else if (kind == EditorKind::List) {
      info.m_listItems.clear();
      if (editor >= 0) {
        for (int32_t item : doc.elementsBelow(editor, u"ListItem")) {
          info.m_listItems.push_back(doc.textOf(item));
        }
      }
    } else if (kind == EditorKind::Button) {
      info.m_lineEditable = IsTrueText(childText(doc, editor, u"IsLineEditable", true));
      info.m_dialogVI = childText(doc, editor, u"DialogVI", true);
      info.m_buttonText = childText(doc, editor, u"ButtonText", true);
    }
    return;
  }
  reportError(u"Unrecognized Editor: " + type);
}

// An out-of-range index, including every index when there are no records, gives the shared static
// empty record.
const PropertyInfo& PropertyManager::property(int32_t index) const {
  static const PropertyInfo kEmpty;
  if (index < 0 || static_cast<std::size_t>(index) >= m_properties.size()) return kEmpty;
  return *m_properties[static_cast<std::size_t>(index)];
}

const PropertyInfo& PropertyManager::propertyById(const std::u16string& id) const {
  return property(indexOf(id));
}

// An unknown id gives 0, so propertyById then returns the first record.
int32_t PropertyManager::indexOf(const std::u16string& id) const {
  auto found = m_indexById.find(id);
  return found == m_indexById.end() ? 0 : found->second;
}

std::vector<std::u16string> PropertyManager::hostNames() const {
  std::vector<std::u16string> names;
  names.reserve(m_properties.size());
  for (const auto& record : m_properties) {
    // Records with no name, such as groups and hidden pack records, also give empty names here.
    names.push_back(record->m_name == u"Path" ? std::u16string() : record->m_name);
  }
  return names;
}

}  // namespace dk::gridedit
