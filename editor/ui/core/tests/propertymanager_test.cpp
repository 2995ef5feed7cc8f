/*
 * Checks that PropertyManager reads a column-description XML file into numbered property records
 * and reports each malformed entry through its error callback while it goes on loading. It also
 * checks how default-value and disable rules are evaluated against a row. LoadFixture builds a
 * manager over one shared TestHost, whose lists of variable types, feature packs and data types
 * the tests look for on the loaded records, and collects every report the callback receives. Row
 * supplies values for rule evaluation by turning property IDs into indexes through the manager, so
 * a Row must be built from a manager that has already loaded.
 */
#include "propertymanager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace dk::gridedit {
namespace {

// Fixed lists whose exact contents the tests later compare against the VarType and DataType
// records.
class TestHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override {
    return {u"Network-Published", u"Single-Process"};
  }
  std::vector<std::u16string> otherFeaturePacks() override { return {u"Logging", u"Network"}; }
  std::vector<std::u16string> dataTypes() override { return {u"Double", u"Int32", u"Custom..."}; }
};

// One callback call; the defaulted equality lets whole sequences of reports be compared with
// EXPECT_EQ, order included.
struct Report {
  std::u16string location;
  std::u16string message;
  bool operator==(const Report&) const = default;
};

// Joins the build-time fixture directory with the file name and widens each byte to a char16_t,
// because the manager takes a UTF-16 path.
std::u16string FixturePath(const char* name) {
  std::string path = std::string(EDITOR_CORE_FIXTURES) + "/" + name;
  return std::u16string(path.begin(), path.end());
}

struct Loaded {
  std::unique_ptr<PropertyManager> manager;
  std::vector<Report> reports;
};

Loaded LoadFixture(const char* name) {
  // A single host shared by every load and alive for the whole test program.
  static TestHost host;
  Loaded loaded;
  auto* reports = &loaded.reports;
  // Loading happens inside the constructor, so the tests read the reports straight after
  // LoadFixture returns.
  loaded.manager = std::make_unique<PropertyManager>(
      host, FixturePath(name),
      [reports](const std::u16string& location, const std::u16string& message, const char* unit) {
        // Every report must name PropertyManager as its unit.
        EXPECT_STREQ(unit, "PropertyManager");
        reports->push_back({location, message});
      });
  return loaded;
}

// A row whose values are given by property ID.
class Row : public PropertyRow {
 public:
  Row(const PropertyManager& manager, std::map<std::u16string, CellValue> values) {
    // The manager's indexOf decides each slot, so rule evaluation sees values under the same
    // indexes the manager uses.
    for (auto& [id, value] : values) m_values[manager.indexOf(id)] = value;
  }
  CellValue propertyValue(int32_t index) const override {
    auto found = m_values.find(index);
    // An absent property reads as a default-constructed CellValue, so Row(m, {}) leaves every
    // property null.
    return found == m_values.end() ? CellValue() : found->second;
  }

 private:
  std::map<int32_t, CellValue> m_values;
};

TEST(PropertyManagerTest, ReadsTheColumnFile) {
  Loaded loaded = LoadFixture("columns.xml");
  const PropertyManager& m = *loaded.manager;
  EXPECT_TRUE(loaded.reports.empty());
  std::vector<std::u16string> ids;
  for (const auto& record : m.properties()) ids.push_back(record->id());
  // Record order is fixed here and the index checks below depend on it: Path 0, VarType 1,
  // DataType 2, Buffer 3, UseBuffer 4, Points 5, Units 6, Alarm 7.
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"Path", u"VarType", u"DataType", u"Buffer",
                                               u"UseBuffer", u"Points", u"Units", u"Alarm",
                                               u"Logging", u"Dialog"}));

  // A group: members numbered after it, depth first; nothing but its own texts read.
  const PropertyInfo& group = m.propertyById(u"Buffer");
  EXPECT_EQ(group.childIds(), (std::vector<std::u16string>{u"UseBuffer", u"Points"}));
  // 4 and 5 are UseBuffer and Points in the order above.
  EXPECT_EQ(group.childIndexes(), (std::vector<int32_t>{4, 5}));
  EXPECT_TRUE(group.isHex());
  EXPECT_EQ(group.description(), u"Group & members");
  EXPECT_TRUE(group.name().empty());
  // A group keeps no default rules of its own.
  EXPECT_EQ(group.defaults().ruleCount(), 0u);
  EXPECT_EQ(m.property(4).parentId(), u"Buffer");
  // 3 is Buffer's index. A top-level record such as Units answers 0, the same number as Path's own
  // index.
  EXPECT_EQ(m.property(4).parentIndex(), 3);
  EXPECT_EQ(m.property(6).parentIndex(), 0);

  const PropertyInfo& use = m.propertyById(u"UseBuffer");
  EXPECT_EQ(use.name(), u"Network:UseBuffering");
  EXPECT_EQ(use.featurePack(), u"Network");
  EXPECT_TRUE(use.rightJustified());
  EXPECT_EQ(use.editorKind(), EditorKind::Boolean);
  EXPECT_EQ(use.trueText(), u"Yes");
  EXPECT_EQ(use.falseText(), u"No");
  EXPECT_FALSE(m.propertyById(u"Points").isHex());  // "yes" is not true
  EXPECT_EQ(m.propertyById(u"Path").featurePack(), u"");

  const PropertyInfo& units = m.propertyById(u"Units");
  EXPECT_TRUE(units.hidden());
  EXPECT_EQ(units.listItems(), (std::vector<std::u16string>{u"m", u"m/s"}));
  // The default comes from rule 0, not from the list; here it picks the second list item.
  EXPECT_EQ(units.defaults().ruleValue(0), CellValue(u"m/s"));

  // A missing feature pack hides the column; a present one keeps the pack's name.
  const PropertyInfo& alarm = m.propertyById(u"Alarm");
  EXPECT_TRUE(alarm.hidden());
  // With its pack missing, Alarm's name is cleared and it gets no editor. Logging below, whose
  // pack is present, keeps both.
  EXPECT_TRUE(alarm.name().empty());
  EXPECT_EQ(alarm.editorKind(), EditorKind::None);
  // Alarm is disabled even for a row with no values at all.
  EXPECT_TRUE(alarm.isDisabled(Row(m, {})));
  const PropertyInfo& logging = m.propertyById(u"Logging");
  EXPECT_FALSE(logging.hidden());
  EXPECT_EQ(logging.name(), u"Logging:");
  EXPECT_EQ(logging.featurePack(), u"Logging");
  EXPECT_EQ(logging.editorKind(), EditorKind::Boolean);
  EXPECT_EQ(logging.trueText(), u"on");
  EXPECT_EQ(logging.falseText(), u"off");

  const PropertyInfo& dialog = m.propertyById(u"Dialog");
  EXPECT_EQ(dialog.editorKind(), EditorKind::Button);
  EXPECT_TRUE(dialog.lineEditable());
  EXPECT_EQ(dialog.dialogVI(), u"GDE Description.vi");
  EXPECT_EQ(dialog.buttonText(), u"...");

  // The host's lists land on their records.
  EXPECT_EQ(m.propertyById(u"DataType").listItems(),
            (std::vector<std::u16string>{u"Double", u"Int32", u"Custom..."}));
  EXPECT_EQ(m.propertyById(u"VarType").listItems(),
            (std::vector<std::u16string>{u"Network-Published", u"Single-Process"}));
  EXPECT_EQ(m.featurePacks().size(), 4u);

  // Dependents: the properties whose rules name this one.
  EXPECT_EQ(m.propertyById(u"VarType").dependents(), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(m.propertyById(u"UseBuffer").dependents(), (std::vector<int32_t>{5}));
  // Rule 0 of Points keeps its conditions as indexes, UseBuffer (4) first, then VarType (1).
  EXPECT_EQ(m.propertyById(u"Points").defaults().conditionIndexes(0),
            (std::vector<int32_t>{4, 1}));

  // There is one host name per record, in record order. Buffer (3) and Alarm (7) give empty names.
  std::vector<std::u16string> names = m.hostNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], u"");  // "Path" reads as no name
  EXPECT_EQ(names[1], u"varType");
  EXPECT_EQ(names[3], u"");
  EXPECT_EQ(names[7], u"");
}

// Each case builds a Row and checks the disable state and default text of one property. UseBuffer
// is disabled only when VarType is exactly Single-Process. Points is enabled, with default 50,
// only when VarType is Network-Published and UseBuffer's value is the text True.
TEST(PropertyManagerTest, EvaluatesRulesInOrder) {
  Loaded loaded = LoadFixture("columns.xml");
  const PropertyManager& m = *loaded.manager;
  const PropertyInfo& use = m.propertyById(u"UseBuffer");
  const PropertyInfo& points = m.propertyById(u"Points");
  struct Case {
    std::map<std::u16string, CellValue> row;
    const PropertyInfo* property;
    bool disabled;
    std::u16string text;
  };
  const Case cases[] = {
      {{{u"VarType", u"Single-Process"}}, &use, true, u""},
      {{{u"VarType", u"single-process"}}, &use, false, u"True"},  // case matters
      {{{u"VarType", u"Network-Published"}}, &use, false, u"True"},
      {{{u"VarType", u"Network-Published"}, {u"UseBuffer", u"True"}}, &points, false, u"50"},
      {{{u"VarType", u"Single-Process"}, {u"UseBuffer", u"True"}}, &points, true, u""},
      {{{u"VarType", u"Network-Published"}, {u"UseBuffer", u"False"}}, &points, true, u""},
      // The row's value is compared as text: the integer 1 and the text "True" differ.
      {{{u"VarType", u"Network-Published"}, {u"UseBuffer", int64_t(1)}}, &points, true, u""},
  };
  // In every case here, a disabled property also yields empty default text.
  for (const auto& c : cases) {
    Row row(m, c.row);
    EXPECT_EQ(c.property->isDisabled(row), c.disabled) << c.property->id().size();
    EXPECT_EQ(c.property->defaultText(row), c.text);
  }
}

// Each case loads one fixture, compares every report in order and counts the records kept. Records
// with errors still count, and the location carries the record's ID in parentheses where one was
// read.
TEST(PropertyManagerTest, ReportsEachColumnFileError) {
  struct Case {
    const char* file;
    std::vector<Report> reports;
    size_t records;
  };
  const Case cases[] = {
      {"no_such_file.xml", {{u"XML Parsing ()", u"GrideditColumns.xml not found"}}, 0},
      {"corrupt.xml", {{u"XML Parsing ()", u"Could not parse GrideditColumns.xml, it is corrupt"}},
       0},
      {"missing_required.xml",
       {{u"XML Parsing (Unnamed Property)", u"Each Property must have a ID"},
        {u"XML Parsing ()", u"Each Property must have a Description"},
        {u"XML Parsing ()", u"Each Property must have a Name"},
        {u"XML Parsing ()", u"Each Property must have at least one Default Value"},
        {u"XML Parsing ()", u"Each Property must have one Editor"},
        {u"XML Parsing ()", u"Each Property must have a Type"},
        {u"XML Parsing ()", u"Unrecognized Editor: "},
        {u"XML Parsing (NoName)", u"Each Property must have a Name"},
        {u"XML Parsing (NoName)", u"Each Property must have a False"}},
       2},
      {"no_default.xml",
       {{u"XML Parsing (Bare)", u"Each Property must have at least one Default Value"}}, 1},
      {"invalid_dependency.xml",
       {{u"XML Parsing (Second)", u"Propery Error: Invalid Dependacy! Second on Nowhere"}}, 2},
      {"two_editors.xml",
       {{u"XML Parsing (Twice)", u"Each Property must have one Editor"},
        {u"XML Parsing (Never)", u"Each Property must have one Editor"},
        {u"XML Parsing (Never)", u"Each Property must have a Type"},
        {u"XML Parsing (Never)", u"Unrecognized Editor: "}},
       2},
      {"unrecognized_editor.xml", {{u"XML Parsing (Odd)", u"Unrecognized Editor: boolean"}}, 1},
  };
  for (const auto& c : cases) {
    Loaded loaded = LoadFixture(c.file);
    EXPECT_EQ(loaded.reports, c.reports) << c.file;
    EXPECT_EQ(loaded.manager->properties().size(), c.records) << c.file;
  }
}

TEST(PropertyManagerTest, ErrorsLeaveTheValueEmptyAndLoadingGoesOn) {
  Loaded twice = LoadFixture("two_editors.xml");
  // Both records stay loaded after their errors: Twice still gets an editor kind and Never gets
  // None.
  EXPECT_EQ(twice.manager->propertyById(u"Twice").editorKind(), EditorKind::Float);
  EXPECT_EQ(twice.manager->propertyById(u"Never").editorKind(), EditorKind::None);

  Loaded bare = LoadFixture("no_default.xml");
  const PropertyInfo& record = bare.manager->propertyById(u"Bare");
  // Bare still ends up with one rule and a String editor after the missing-default report.
  EXPECT_EQ(record.defaults().ruleCount(), 1u);
  EXPECT_EQ(record.editorKind(), EditorKind::String);

  // An unknown ID in a condition compares against property 0.
  Loaded dep = LoadFixture("invalid_dependency.xml");
  const PropertyManager& m = *dep.manager;
  const PropertyInfo& second = m.propertyById(u"Second");
  EXPECT_EQ(second.defaults().conditionNames(0), (std::vector<std::u16string>{u"Nowhere", u"First"}));
  // Both conditions resolve to 0: Nowhere because it is unknown, and First because it is record 0.
  EXPECT_EQ(second.defaults().conditionIndexes(0), (std::vector<int32_t>{0, 0}));
  // Second (1) is listed once as a dependent, although two of its conditions point at index 0.
  EXPECT_EQ(m.propertyById(u"First").dependents(), (std::vector<int32_t>{1}));
  EXPECT_EQ(second.defaultText(Row(m, {{u"First", u"x"}})), u"two");
  EXPECT_EQ(second.defaultText(Row(m, {{u"First", u"1"}})), u"two");  // "x" fails the second
}

// The fixture is UTF-16 with a non-ASCII ID and display name. Condition names and expected texts
// keep the attributes' document order, b before a.
TEST(PropertyManagerTest, ReadsUtf16WithAttributesInDocumentOrder) {
  Loaded loaded = LoadFixture("utf16.xml");
  const std::u16string location = u"XML Parsing (Gr\u00f6\u00dfe)";
  // One report per unresolved condition, in the same order as the conditions.
  EXPECT_EQ(loaded.reports,
            (std::vector<Report>{{location, u"Propery Error: Invalid Dependacy! Gr\u00f6\u00dfe on b"},
                                 {location, u"Propery Error: Invalid Dependacy! Gr\u00f6\u00dfe on a"}}));
  const PropertyInfo& record = loaded.manager->property(0);
  EXPECT_EQ(record.id(), u"Gr\u00f6\u00dfe");
  EXPECT_EQ(record.displayName(), u"Gr\u00f6\u00dfe \u20ac");
  EXPECT_EQ(record.defaults().conditionNames(0), (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(record.defaults().expectedTexts(0), (std::vector<std::u16string>{u"2", u"1"}));
}

// With no records every lookup answers one empty record instead of indexing an empty list,
// and the host's lists go nowhere.
TEST(PropertyManagerTest, WithoutRecordsLookupsAnswerAnEmptyRecord) {
  TestHost host;
  std::vector<Report> reports;
  // Built without a path, the manager reports that it could not open the file and holds no
  // records.
  PropertyManager unreadable(host, nullptr, true,
                             [&](const std::u16string& l, const std::u16string& msg, const char*) {
                               reports.push_back({l, msg});
                             });
  EXPECT_EQ(reports, (std::vector<Report>{{u"XML Parsing ()", u"Could not open GrideditColumns.xml"}}));
  EXPECT_FALSE(unreadable.hasProperties());
  // An unknown ID answers index 0 even though no record 0 exists.
  EXPECT_EQ(unreadable.indexOf(u"DataType"), 0);
  EXPECT_TRUE(unreadable.propertyById(u"DataType").listItems().empty());
  EXPECT_TRUE(unreadable.property(0).id().empty());
  EXPECT_TRUE(unreadable.hostNames().empty());
}

TEST(PropertyManagerTest, ColumnFileBesideTheExecutable) {
  // The resource path is appended to the directory as given, forward slashes included, so the
  // directory must bring its own trailing separator.
  EXPECT_EQ(PropertyManager::columnFilePath(u"C:\\Host\\"),
            u"C:\\Host\\resource/Framework/Providers/GrideditColumns.xml");
}

}  // namespace
}  // namespace dk::gridedit
