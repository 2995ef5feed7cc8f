// The property columns of the variable table, read once from the column file: one record per
// property with its editor, its default-value rules and the links between properties.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cellvalue.h"

namespace dk::gridedit {

class XmlDocument;

// A row of the table as the default-value rules see it: the current value of a property.
class PropertyRow {
 public:
  virtual ~PropertyRow() = default;
  virtual CellValue propertyValue(int32_t propertyIndex) const = 0;
  // Whether the property's value, as text, is the text; rows that hold their values can
  // answer without a copy.
  virtual bool propertyTextIs(int32_t propertyIndex, const std::u16string& text) const {
    return propertyValue(propertyIndex).toText() == text;
  }
};

// Default-value rules: the first rule whose conditions all hold gives the value; every
// condition compares the text of another property of the row with an expected text.
class DependancyMap {
 public:
  virtual ~DependancyMap() = default;

  void clear();
  void addRule(CellValue value);
  // Adds a condition to the last rule.
  void addCondition(std::u16string propertyId, std::u16string expectedText);
  // Resolves the condition names to indexes (0 for a name that is no key).
  void resolve(const std::map<std::u16string, int32_t>& indexById);

  CellValue evaluate(const PropertyRow& row) const;
  // The value of the first rule that holds, in place; null when none holds.
  const CellValue* matchingValue(const PropertyRow& row) const;
  // Every condition name once, in the order of first use.
  std::vector<std::u16string> dependencyNames() const;

  std::size_t ruleCount() const { return m_values.size(); }
  const CellValue& ruleValue(std::size_t rule) const { return m_values[rule]; }
  const std::vector<std::u16string>& conditionNames(std::size_t rule) const {
    return m_conditionNames[rule];
  }
  const std::vector<int32_t>& conditionIndexes(std::size_t rule) const {
    return m_conditionIndexes[rule];
  }
  const std::vector<std::u16string>& expectedTexts(std::size_t rule) const {
    return m_expectedTexts[rule];
  }

 private:
  std::vector<CellValue> m_values;
  std::vector<std::vector<std::u16string>> m_conditionNames;
  std::vector<std::vector<int32_t>> m_conditionIndexes;
  std::vector<std::vector<std::u16string>> m_expectedTexts;
};

enum class EditorKind : int32_t {
  None = 0,
  Boolean = 1,
  List = 2,
  String = 3,
  Integer = 4,
  PositiveInteger = 5,
  Float = 6,
  Button = 7,
  DataType = 8,
};

class PropertyInfo {
 public:
  bool hidden() const { return m_hidden; }
  const std::u16string& id() const { return m_id; }
  const std::u16string& name() const { return m_name; }
  const std::u16string& featurePack() const { return m_featurePack; }
  const std::u16string& displayName() const { return m_displayName; }
  const std::u16string& description() const { return m_description; }
  const std::u16string& parentId() const { return m_parentId; }
  int32_t parentIndex() const { return m_parentIndex; }
  const std::vector<std::u16string>& childIds() const { return m_childIds; }
  const std::vector<int32_t>& childIndexes() const { return m_childIndexes; }
  EditorKind editorKind() const { return m_editorKind; }
  const std::vector<std::u16string>& listItems() const { return m_listItems; }
  const DependancyMap& defaults() const { return m_defaults; }
  const std::u16string& dialogVI() const { return m_dialogVI; }
  const std::u16string& buttonText() const { return m_buttonText; }
  bool lineEditable() const { return m_lineEditable; }
  bool isHex() const { return m_isHex; }
  bool rightJustified() const { return m_rightJustified; }
  const std::u16string& trueText() const { return m_trueText; }
  const std::u16string& falseText() const { return m_falseText; }
  const std::vector<int32_t>& dependents() const { return m_dependents; }

  bool isDisabled(const PropertyRow& row) const {
    const CellValue* value = m_defaults.matchingValue(row);
    return !value || value->isNull();
  }
  std::u16string defaultText(const PropertyRow& row) const {
    const CellValue* value = m_defaults.matchingValue(row);
    return value ? value->toText() : std::u16string();
  }

 private:
  friend class PropertyManager;
  void setName(const std::u16string& name);

  bool m_hidden = false;
  std::u16string m_id;
  std::u16string m_name;
  std::u16string m_featurePack;
  std::u16string m_displayName;
  std::u16string m_description;
  std::u16string m_parentId;
  int32_t m_parentIndex = 0;
  std::vector<std::u16string> m_childIds;
  std::vector<int32_t> m_childIndexes;
  EditorKind m_editorKind = EditorKind::None;
  std::vector<std::u16string> m_listItems;
  DependancyMap m_defaults;
  std::u16string m_dialogVI;
  std::u16string m_buttonText;
  bool m_lineEditable = false;
  bool m_isHex = false;
  bool m_rightJustified = false;
  std::u16string m_trueText;
  std::u16string m_falseText;
  std::vector<int32_t> m_dependents;
};

// What the load asks of the host: the feature-pack names (the variable types first), and the
// data-type names that the host's listing program gives, ending with "Custom...".
class PropertyHost {
 public:
  virtual ~PropertyHost() = default;
  virtual std::vector<std::u16string> variableTypes() = 0;
  virtual std::vector<std::u16string> otherFeaturePacks() = 0;
  virtual std::vector<std::u16string> dataTypes() = 0;
};

// Receives a column-file error: the location ("XML Parsing (<property>)"), the message and
// the unit name "PropertyManager".
using PropertyErrorSink =
    std::function<void(const std::u16string& location, const std::u16string& message,
                       const char* unit)>;

class PropertyManager {
 public:
  // Loads the column file at path; errors go to sink (the debug output when it is empty).
  PropertyManager(PropertyHost& host, const std::u16string& columnFilePath,
                  PropertyErrorSink sink = {});
  // The same from the file's bytes, which an unreadable file leaves null.
  PropertyManager(PropertyHost& host, const std::string* columnFile, bool fileExists,
                  PropertyErrorSink sink = {});
  PropertyManager(const PropertyManager&) = delete;
  PropertyManager& operator=(const PropertyManager&) = delete;

  // The process's manager, built on the first call from the column file beside the host
  // executable; later calls ignore host.
  static PropertyManager& instance(PropertyHost& host);
  // The column file's path below the host executable's folder (with its trailing backslash).
  static std::u16string columnFilePath(const std::u16string& exeDirectory);

  // The record at index. With no records at all (no usable column file) every lookup gives
  // one empty record, so that callers never index an empty list; the editor opens no table
  // then (hasProperties).
  const PropertyInfo& property(int32_t index) const;
  const PropertyInfo& propertyById(const std::u16string& id) const;
  int32_t indexOf(const std::u16string& id) const;
  bool hasProperties() const { return !m_properties.empty(); }
  const std::vector<std::unique_ptr<PropertyInfo>>& properties() const { return m_properties; }
  const std::vector<std::u16string>& featurePacks() const { return m_featurePacks; }
  // Each record's host name, with "Path" read as an empty name.
  std::vector<std::u16string> hostNames() const;

 private:
  void load(PropertyHost& host, const std::string* columnFile, bool fileExists);
  std::vector<std::u16string> readPropertyElements(const XmlDocument& doc, int32_t first,
                                                   const std::u16string& parentId);
  void readDefaults(const XmlDocument& doc, int32_t element, PropertyInfo& info);
  void readEditor(const XmlDocument& doc, int32_t element, PropertyInfo& info);
  std::u16string childText(const XmlDocument& doc, int32_t element, const char16_t* name,
                           bool required);
  void reportError(const std::u16string& message);
  PropertyInfo* recordFor(const char16_t* id);

  std::vector<std::unique_ptr<PropertyInfo>> m_properties;
  std::map<std::u16string, int32_t> m_indexById;
  std::vector<std::u16string> m_featurePacks;
  std::u16string m_currentId;
  PropertyErrorSink m_sink;
};

}  // namespace dk::gridedit
