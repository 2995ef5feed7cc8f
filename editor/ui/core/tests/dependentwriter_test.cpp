/*
 * Tests how DependentWriter updates the columns that take their value from a source column when
 * that source is written. Shown and Hidden get the same DefaultValue rules, keyed on Source's
 * value. A SourceRow serves as both the row's cells and the host's named texts. It records what
 * was stored, how often the host was read and in which order dependents were set. The first test
 * traces one source edit per case through both dependents; the second covers a refused store.
 */
#include "dependentwriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

// Column 2 is the source; Shown (3) and Hidden (4) depend on it alike: their rules are the
// same, the hidden one's with its Hidden element before them.
constexpr char kHiddenElement[] = "<Hidden>true</Hidden>";
constexpr char kHiddenRules[] =
    "<Hidden>true</Hidden>"
    R"(<DefaultValue Source="on">von</DefaultValue>)"
    R"(<DefaultValue Source="off">[disabled]</DefaultValue><DefaultValue>vx</DefaultValue>)";
static_assert(std::string_view(kHiddenRules).starts_with(kHiddenElement));
// Skips the hidden element so Shown gets the same rules: sizeof counts the terminating NUL, so the
// 21 visible characters give sizeof 22, and the offset is 22 - 1 = 21.
constexpr const char* kRules = kHiddenRules + sizeof kHiddenElement - 1;
enum : int32_t { kSource = 2, kShown, kHidden };

// One row: its cells, the host's texts by property name, and what the write did.
class SourceRow : public DependentCells, public PropertyRow {
 public:
  std::map<int32_t, CellValue> cells;
  std::map<std::u16string, std::u16string> host;
  bool storeAccepted = true;
  int reads = 0;
  std::vector<int32_t> set;

  bool isNull(int32_t, int32_t column) const override { return propertyValue(column).isNull(); }
  // Stores even when storeAccepted is false, so a refused store still shows in cells; only the
  // return value reports the refusal.
  bool storeValue(const ModelIndex& index, CellValue&& value) override {
    cells[index.column] = std::move(value);
    return storeAccepted;
  }
  // Appends each dependent column in call order, which the refusal test compares against.
  bool setFollowingCell(int32_t, int32_t column, CellValue&& value) override {
    set.push_back(column);
    cells[column] = std::move(value);
    return true;
  }
  // Counts every lookup, missing names included; a missing name gives an empty text.
  std::u16string hostText(int32_t, const std::u16string& name) override {
    ++reads;
    auto found = host.find(name);
    return found == host.end() ? std::u16string() : found->second;
  }
  // An absent column reads as a default CellValue, the null value the cases compare against.
  CellValue propertyValue(int32_t column) const override {
    auto found = cells.find(column);
    return found == cells.end() ? CellValue() : found->second;
  }
};

class DependentWriterTest : public ::testing::Test {
 protected:
  gridedit::testing::FileColumns file{gridedit::testing::ColumnFile(
      {{"Source", "<DefaultValue/>"}, {"Shown", kRules}, {"Hidden", kHiddenRules}})};
  ColumnLayout layout{file.columns};
  DependentWriter writer{layout};
};

TEST_F(DependentWriterTest, EachDependentShowsTheHostOrItsDefaultOrKeepsItsValue) {
  ASSERT_TRUE(file.errors.empty()) << file.errors[0];
  ASSERT_EQ(layout.info(kSource).dependents(), (std::vector<int32_t>{kShown, kHidden}));
  const CellValue null;
  const struct {
    const char* what;
    const char16_t* before;
    CellValue shown, hidden;
    std::map<std::u16string, std::u16string> host;
    const char16_t* after;
    CellValue shownAfter, hiddenAfter;
    int reads;
  } cases[] = {
      {"empty: the host's text if shown, else the default", u"x", null, null,
       {{u"Shown", u"h1"}, {u"Hidden", u"h2"}}, u"on", CellValue(u"h1"), CellValue(u"von"), 1},
      {"empty, the host has nothing: the default", u"x", null, null, {}, u"on",
       CellValue(u"von"), CellValue(u"von"), 1},
      {"set, the default changed: the new default", u"x", CellValue(u"mine"), CellValue(u"m2"),
       {{u"Shown", u"h1"}}, u"on", CellValue(u"von"), CellValue(u"von"), 0},
      {"set, the same default: kept", u"x", CellValue(u"mine"), CellValue(u"m2"),
       {{u"Shown", u"h1"}}, u"y", CellValue(u"mine"), CellValue(u"m2"), 0},
      {"disabled by the new value: emptied", u"on", CellValue(u"mine"), null,
       {{u"Shown", u"h1"}, {u"Hidden", u"h2"}}, u"off", null, null, 0},
      {"enabled again, empty: as when empty", u"off", null, null, {{u"Shown", u"h1"}}, u"x",
       CellValue(u"h1"), CellValue(u"vx"), 1},
  };
  // In the first case Source goes from x to on with both dependents null: Shown takes h1 from the
  // host in one read, while Hidden takes the on default von without a read, though h2 is there. In
  // the fourth, x and y both fall to the unkeyed vx default, so the set values stay.
  for (const auto& c : cases) {
    SourceRow row;
    row.cells = {{kSource, CellValue(c.before)}, {kShown, c.shown}, {kHidden, c.hidden}};
    row.host = c.host;
    // The same SourceRow serves as the dependent cells and as the property row; the index is row
    // 0, the source column.
    EXPECT_TRUE(writer.write({0, kSource}, CellValue(c.after), row, row)) << c.what;
    EXPECT_EQ(row.cells[kSource], CellValue(c.after)) << c.what;
    EXPECT_EQ(row.cells[kShown], c.shownAfter) << c.what;
    EXPECT_EQ(row.cells[kHidden], c.hiddenAfter) << c.what;
    EXPECT_EQ(row.reads, c.reads) << c.what;
  }
}

TEST_F(DependentWriterTest, DependentsFollowARefusedStoreAndTheWriteFails) {
  SourceRow row;
  row.cells = {{kSource, CellValue(u"x")}};
  row.storeAccepted = false;
  // Even with the store refused, Shown and Hidden are set, in dependency order, yet write returns
  // false.
  EXPECT_FALSE(writer.write({0, kSource}, CellValue(u"on"), row, row));
  EXPECT_EQ(row.set, (std::vector<int32_t>{kShown, kHidden}));
}

}  // namespace
}  // namespace dk::gridedit
