#include "varlisttablemodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "tablefixture.h"
#include "undoactions.h"

namespace dk::gridedit {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

class VarListTableModelTest : public ::testing::Test, public TableTest {};

TEST_F(VarListTableModelTest, BuildsRowsFromHostTexts) {
  addRows(2);
  EXPECT_EQ(model->rowOf(Var(100)), 0);
  EXPECT_EQ(model->rowOf(Var(101)), 1);
  EXPECT_EQ(rowTexts(1), (std::vector<std::u16string>{u"/Proj/Lib", u"Var101", u"m", u"2", u"Yes",
                                                      u"12.5", u"(on, 0x20)", u"on", u"0x20",
                                                      u"off", u"x"}));
  // Disabled by Enabled = No: never loaded.
  EXPECT_EQ(text(0, kSize), u"<null>");
  EXPECT_EQ(text(0, kBuffer), u"<null>");
  EXPECT_EQ(model->headerData(1, Orientation::Vertical, kEditRole), CellValue(u"Var101"));
  EXPECT_EQ(model->headerData(kPoints, Orientation::Horizontal, kEditRole),
            CellValue(u"Buffering:\nPoints"));
  EXPECT_EQ(model->headerData(kBuffer, Orientation::Horizontal, kEditRole),
            CellValue(u"Buffering\n..."));
  EXPECT_EQ(model->data(model->index(0, 3), kUserRole), CellValue(int64_t(0)));
  EXPECT_FALSE(model->isColumnEmpty(kName));
  EXPECT_FALSE(model->canUndo());

  // An added variable that is already shown changes nothing.
  EXPECT_EQ(model->addVariable(Var(100), u"Other", u"/X", host.hostTexts(101)), 0);
  EXPECT_EQ(text(0, kName), u"Var100");
  EXPECT_TRUE(listener.events.empty());
  // Loading wrote nothing to the host; showing the name dropped the staged rename.
  EXPECT_TRUE(host.log.empty());
}

TEST_F(VarListTableModelTest, ConversionsBetweenHostAndCellTexts) {
  addRows(1);
  struct Case {
    int32_t column;
    const char16_t* host;
    const char16_t* display;
  } toDisplay[] = {
      {kEnabled, u"TRUE", u"Yes"}, {kEnabled, u"true", u"Yes"}, {kEnabled, u"", u"No"},
      {kEnabled, u"1", u"No"},     {kLogging, u"True", u"on"},  {kPoints, u"255", u"0xff"},
      {kPoints, u" 16 ", u"0x10"}, {kPoints, u"0xff", u"0x0"},  {kPoints, u"-1", u"0x-1"},
      {kUnits, u"0x10", u"0x10"},
  };
  for (const auto& c : toDisplay) {
    EXPECT_EQ(model->hostToDisplay(c.column, c.host), c.display) << Narrow(c.host);
  }
  struct Back {
    int32_t column;
    const char16_t* display;
    bool ok;
    const char16_t* host;
  } toHost[] = {
      {kEnabled, u"Yes", true, u"True"}, {kEnabled, u"yes", true, u"False"},
      {kLogging, u"on", true, u"True"},  {kPoints, u"0xFF", true, u"255"},
      {kPoints, u"FF", true, u"255"},    {kPoints, u"0x", false, u""},
      {kPoints, u"zz", false, u""},      {kPoints, u"", false, u""},
      {kUnits, u"any", true, u"any"},
  };
  for (const auto& c : toHost) {
    std::u16string out;
    EXPECT_EQ(model->displayToHost(c.column, c.display, out), c.ok) << Narrow(c.display);
    if (c.ok) {
      EXPECT_EQ(out, c.host) << Narrow(c.display);
    }
  }
}

TEST_F(VarListTableModelTest, EditsWriteTheHostAndCommitTheRow) {
  addRows(2);
  struct Case {
    const char* what;
    int32_t column;
    CellValue value;
    bool ok;
    Strings log;
  } cases[] = {
      {"same value: no write, still a commit", kUnits, CellValue(u"m"), true,
       {"commit 101", "refresh 101"}},
      {"integer over equal text goes through", kCount, CellValue(int64_t(2)), true,
       {"write 101 Count=2", "commit 101", "refresh 101"}},
      {"cleared ordinary cell: nothing written", kUnits, CellValue(), true,
       {"commit 101", "refresh 101"}},
      {"cleared feature pack: written", kLogging, CellValue(), true,
       {"write 101 Logging:=False", "commit 101", "refresh 101"}},
      {"boolean text", kEnabled, CellValue(u"No"), true,
       {"write 101 Enabled=False", "commit 101", "refresh 101"}},
      {"hex text", kPoints, CellValue(u"0x40"), true, {}},
      {"unreadable hex fails, writes nothing", kPoints, CellValue(u"0xzz"), false, {}},
      {"host refuses the text", kUnits, CellValue(u"refused"), false, {}},
  };
  // Row 1 is enabled; Points is disabled by the boolean case, so it comes first.
  std::swap(cases[4], cases[7]);
  cases[4].log = {};
  cases[5].log = {"write 101 Network:BuffSize=64", "commit 101", "refresh 101"};
  for (auto& c : cases) {
    host.log.clear();
    CellValue before = model->cellValue(1, c.column);
    EXPECT_EQ(model->setData(model->index(1, c.column), c.value, kEditRole), c.ok) << c.what;
    EXPECT_EQ(host.log, c.log) << c.what;
    EXPECT_EQ(model->cellValue(1, c.column), c.ok ? c.value : before) << c.what;
  }
  EXPECT_TRUE(model->isColumnEmpty(kPath) == false);
}

TEST_F(VarListTableModelTest, DependentsAndGroupCellsFollowAnEdit) {
  addRows(2);
  // Row 0 is disabled; its host has a Size, so enabling shows the host's value; the group
  // members get their defaults and the group summary follows.
  ASSERT_TRUE(edit(0, kEnabled, u"Yes"));
  EXPECT_EQ(text(0, kSize), u"12.5");
  EXPECT_EQ(text(0, kUseBuffer), u"on");
  EXPECT_EQ(text(0, kPoints), u"0x20");
  EXPECT_EQ(text(0, kBuffer), u"(on, 0x20)");
  // Without a host value a dependent gets its new default.
  host.values[101].erase(u"Size");
  ASSERT_TRUE(edit(1, kEnabled, u"No"));
  EXPECT_EQ(text(1, kSize), u"<null>");
  EXPECT_EQ(text(1, kBuffer), u"<null>");
  ASSERT_TRUE(edit(1, kEnabled, u"Yes"));
  EXPECT_EQ(text(1, kSize), u"10");
  // A dependent that was set and whose default did not change keeps its value.
  ASSERT_TRUE(edit(1, kSize, u"7"));
  ASSERT_TRUE(edit(1, kUnits, u"cm"));
  EXPECT_EQ(text(1, kSize), u"7");

  // A hidden group with no shown ancestor is not recomputed until asked.
  view.hidden = {kBuffer};
  ASSERT_TRUE(edit(1, kUseBuffer, u"off"));
  EXPECT_EQ(text(1, kBuffer), u"(on, 0x20)");
  model->refreshGroupColumn(kBuffer);
  EXPECT_EQ(text(1, kBuffer), u"(off, 0x20)");
  // A view that shows another model recomputes nothing.
  view.hidden.clear();
  view.model = nullptr;
  ASSERT_TRUE(edit(1, kPoints, u"1"));
  EXPECT_EQ(text(1, kBuffer), u"(off, 0x20)");
}

TEST_F(VarListTableModelTest, SortsWithAStableOrderNanLastAndHexByValue) {
  addRows(6);
  const char16_t* units[] = {u"b", u"a", u"B", u"a", u"", u"\u00e9"};
  const char16_t* counts[] = {u"3", u"nan", u"-1", u"x", u"2.5e0", u"3"};
  const char16_t* points[] = {u"0x10", u"0x9", u"0xff", u"0xzz", u"0x0", u"0xa"};
  for (int32_t row = 0; row < 6; ++row) {
    ASSERT_TRUE(edit(row, kUnits, units[row]));
    ASSERT_TRUE(edit(row, kCount, counts[row]));
    ASSERT_TRUE(model->setData(model->index(row, kPoints), CellValue(points[row]), kDisplayRole));
  }
  struct Case {
    int32_t column, order;
    std::vector<uintptr_t> handles;
  } cases[] = {
      {kUnits, 0, {104, 102, 101, 103, 100, 105}},
      {kUnits, 1, {105, 100, 101, 103, 102, 104}},
      // "x" reads as 0; NaN goes last in both directions; equal keys keep their order.
      {kCount, 0, {102, 103, 104, 100, 105, 101}},
      {kCount, 1, {100, 105, 104, 103, 102, 101}},
      // "0xzz" reads as 0.
      {kPoints, 0, {103, 104, 101, 105, 100, 102}},
      {kPoints, 1, {102, 100, 105, 101, 103, 104}},
  };
  host.log.clear();
  for (const auto& c : cases) {
    model->sort(c.column, c.order);
    std::vector<uintptr_t> handles;
    for (int32_t row = 0; row < 6; ++row) handles.push_back(model->variableAt(row).m_variable);
    EXPECT_EQ(handles, c.handles) << c.column << " order " << c.order;
    for (int32_t row = 0; row < 6; ++row) {
      EXPECT_EQ(model->rowOf(Var(handles[size_t(row)])), row);
      EXPECT_EQ(model->headerData(row, Orientation::Vertical, kEditRole),
                model->cellValue(row, kName));
    }
    model->undo();
    EXPECT_EQ(model->variableAt(0).m_variable, 100u);
  }
  // Sorting writes nothing to the host.
  EXPECT_TRUE(host.log.empty());
  // The same order again is no change: nothing recorded.
  model->sort(kPoints, 0);
  model->undo();
  model->redo();
  listener.events.clear();
  model->sort(kPoints, 0);
  EXPECT_TRUE(listener.only("undo").empty());
  EXPECT_TRUE(listener.only("redo").empty());
  model->undo();
  EXPECT_FALSE(model->canUndo());
}

TEST_F(VarListTableModelTest, SortsNumbersBySignMagnitudeAndKindOfCell) {
  // Negative, zero (-0 is 0; an empty text and a null cell read as 0), infinite and extreme
  // numbers, and cells that hold numbers rather than texts.
  const CellValue counts[] = {
      CellValue(u"-2"),    CellValue(u"-0"),  CellValue(u"0"),       CellValue(u"-10.5"),
      CellValue(u"inf"),   CellValue(u"-inf"), CellValue(u""),       CellValue(),
      CellValue(int64_t(7)), CellValue(-3.25), CellValue(u"1e308"), CellValue(u"-1e-300"),
  };
  const int32_t rows = int32_t(std::size(counts));
  addRows(rows);
  for (int32_t row = 0; row < rows; ++row) {
    ASSERT_TRUE(model->setData(model->index(row, kCount), counts[row], kDisplayRole));
  }
  struct Case {
    int32_t order;
    std::vector<int32_t> oldRows;
  } cases[] = {
      {0, {5, 3, 9, 0, 11, 1, 2, 6, 7, 8, 10, 4}},
      {1, {4, 10, 8, 1, 2, 6, 7, 11, 0, 9, 3, 5}},
  };
  for (const auto& c : cases) {
    model->sort(kCount, c.order);
    std::vector<int32_t> oldRows;
    for (int32_t row = 0; row < rows; ++row) {
      oldRows.push_back(int32_t(model->variableAt(row).m_variable) - 100);
    }
    EXPECT_EQ(oldRows, c.oldRows) << "order " << c.order;
    model->undo();
  }
}

TEST_F(VarListTableModelTest, CommitRefreshesTheVariableItCommitted) {
  addRows(3);
  // The host removes an earlier row while the commit is under way.
  host.duringCommit = [this](uintptr_t h) {
    if (h == 102) model->removeVariable(Var(100));
  };
  ASSERT_TRUE(edit(2, kUnits, u"cm"));
  EXPECT_EQ(host.log, (Strings{"write 102 Units=cm", "commit 102", "refresh 102"}));
  EXPECT_EQ(model->rowOf(Var(102)), 1);
}

TEST_F(VarListTableModelTest, RemovalsAndProjectRemoval) {
  addRows(4);
  ASSERT_TRUE(edit(3, kUnits, u"cm"));
  ASSERT_TRUE(model->setData(model->index(2, kPath), CellValue(u"/Other/Lib"), kDisplayRole));
  int closed = 0;
  model->setCloseHandler([&] { ++closed; });
  listener.events.clear();
  host.log.clear();
  model->removeVariableRows({0, 2});
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->rowOf(Var(101)), 0);
  EXPECT_EQ(model->rowOf(Var(103)), 1);
  EXPECT_FALSE(model->containsVariable(Var(102)));
  EXPECT_EQ(model->headerData(1, Orientation::Vertical, kEditRole), CellValue(u"Var103"));
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(listener.only("remove"), (Strings{"remove 2-2", "removed", "remove 0-0", "removed"}));

  // Posted from any thread; a model gone before the delivery is left alone.
  model->postRemoveProject(u"Proj");
  EXPECT_EQ(model->rowCount(), 2);
  ui.runPending();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(model->isColumnEmpty(kName));
  model->postRemoveProject(u"Proj");
  model.reset();
  EXPECT_EQ(ui.runPending(), 1);
}

// ---- column files of the tests' own: dependency cycles, dependents before their sources

// Stops an edit that does not end: past a budget of cell changes it throws, so that such an
// edit fails the test instead of overflowing the stack.
class BoundedListener : public TableModelListener {
 public:
  int changes = 0;
  void dataChanged(int32_t, int32_t, int32_t, int32_t) override {
    if (++changes > 1000) throw std::runtime_error("the edit does not end");
  }
};

// A model of a file's columns, its variables' host texts keyed by the columns' IDs.
class FileTable : public FileColumns, public TableTest {
 public:
  explicit FileTable(std::string file) : FileColumns(std::move(file)), TableTest(columns) {
    model->setListener(&bounded);
  }
  void add(uintptr_t handle, HostStore::Values texts) {
    texts[u"Name"] = u"Var" + Wide(std::to_string(handle));
    host.set(handle, texts);
    std::vector<std::u16string> values;
    for (const auto& name : columns.hostNames()) values.push_back(texts[name]);
    model->addVariable(Var(handle), texts[u"Name"], u"/Proj/Lib", values);
  }
  std::vector<std::string> cycleWarnings() const {
    std::vector<std::string> found;
    for (const auto& w : ui.warnings) {
      if (w.find("dependency cycle") != std::string::npos) found.push_back(w);
    }
    return found;
  }

  BoundedListener bounded;

 private:
  static std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
  }
};

// Column 2 edited; columns 2 and after hold the texts after the edit.
struct CycleCase {
  const char* what;
  std::string file;
  HostStore::Values hostTexts;
  int32_t column;
  const char16_t* value;
  std::vector<std::u16string> after;
  const char* cycle;
  std::vector<std::vector<int32_t>> dependents;  // of columns 2 and after
};

std::vector<CycleCase> CycleCases() {
  return {
      {"a column naming itself",
       ColumnFile({{"Mode", R"(<DefaultValue Mode="a">b</DefaultValue>)"
                            R"(<DefaultValue Mode="b">a</DefaultValue><DefaultValue>a</DefaultValue>)"}}),
       {{u"Mode", u"b"}}, 2, u"a", {u"a"}, "Mode -> Mode", {{2}}},
      {"two columns naming each other",
       ColumnFile({{"A", R"(<DefaultValue B="1">2</DefaultValue><DefaultValue>1</DefaultValue>)"},
                   {"B", R"(<DefaultValue A="1">1</DefaultValue><DefaultValue>2</DefaultValue>)"}}),
       {{u"A", u"2"}, {u"B", u"2"}}, 2, u"1", {u"1", u"1"}, "A -> B -> A", {{3}, {2}}},
      {"a ring of three, edited in its middle",
       ColumnFile({{"A", R"(<DefaultValue C="1">0</DefaultValue><DefaultValue>1</DefaultValue>)"},
                   {"B", R"(<DefaultValue A="1">1</DefaultValue><DefaultValue>0</DefaultValue>)"},
                   {"C", R"(<DefaultValue B="1">1</DefaultValue><DefaultValue>0</DefaultValue>)"}}),
       {{u"A", u"1"}, {u"B", u"0"}, {u"C", u"0"}}, 3, u"1", {u"0", u"1", u"1"},
       "B -> C -> A -> B", {{3}, {4}, {2}}},
  };
}

TEST(DependencyCycles, LoadingKeepsEveryColumnAndItsDependents) {
  for (const CycleCase& c : CycleCases()) {
    FileColumns file(c.file);
    EXPECT_TRUE(file.errors.empty()) << c.what;
    ASSERT_EQ(file.columns.properties().size(), 2 + c.dependents.size()) << c.what;
    for (std::size_t k = 0; k < c.dependents.size(); ++k) {
      EXPECT_EQ(file.columns.property(int32_t(2 + k)).dependents(), c.dependents[k]) << c.what;
    }
  }
}

TEST(DependencyCycles, AnEditEndsUpdatesEachColumnOnceAndTheCycleIsReportedOnce) {
  for (const CycleCase& c : CycleCases()) {
    FileTable table(c.file);
    table.add(100, c.hostTexts);
    table.add(101, c.hostTexts);
    table.bounded.changes = 0;
    table.host.writes = 0;
    ASSERT_NO_THROW(EXPECT_TRUE(table.edit(0, c.column, c.value))) << c.what;
    std::vector<std::u16string> after;
    for (int32_t column = 2; column < table.model->columnCount(); ++column) {
      after.push_back(table.text(0, column));
    }
    EXPECT_EQ(after, c.after) << c.what;
    // Each column of the cycle changed once and went to the host once.
    EXPECT_LE(table.bounded.changes, table.model->columnCount() - 2) << c.what;
    EXPECT_LE(table.host.writes, table.model->columnCount() - 2) << c.what;
    ASSERT_EQ(table.cycleWarnings().size(), 1u) << c.what;
    EXPECT_NE(table.cycleWarnings()[0].find(c.cycle), std::string::npos)
        << c.what << ": " << table.cycleWarnings()[0];

    // The same cycle met again, in another row, is not reported again.
    ASSERT_NO_THROW(EXPECT_TRUE(table.edit(1, c.column, c.value))) << c.what;
    EXPECT_EQ(table.cycleWarnings().size(), 1u) << c.what;
    EXPECT_EQ(table.text(1, c.column), c.value) << c.what;
  }
}

TEST(DependencyCycles, RulesThatAgreeWithTheHostAreNoCycle) {
  // A column naming itself whose value is its own default: loading and editing change nothing
  // that leads back, so nothing is reported.
  FileTable table(ColumnFile({{"Mode", R"(<DefaultValue Mode="a">a</DefaultValue>)"
                                       R"(<DefaultValue>b</DefaultValue>)"}}));
  table.add(100, {{u"Mode", u"a"}});
  ASSERT_TRUE(table.edit(0, 2, u"b"));
  EXPECT_EQ(table.text(0, 2), u"b");
  EXPECT_TRUE(table.cycleWarnings().empty());
}

TEST(RowRemoval, EmptiesEveryColumnWhateverItsOrderAndReadsNothingOfTheVariable) {
  // The dependent is disabled only while its source is "off"; with the source emptied it
  // would get its default 7, or the host's text.
  const char* dependent =
      R"(<DefaultValue Source="off">[disabled]</DefaultValue><DefaultValue>7</DefaultValue>)";
  const char* source = "<DefaultValue>on</DefaultValue>";
  const struct {
    const char* what;
    std::string file;
  } orders[] = {
      {"dependent before its source", ColumnFile({{"Dependent", dependent}, {"Source", source}})},
      {"source before its dependent", ColumnFile({{"Source", source}, {"Dependent", dependent}})},
  };
  const struct {
    const char* how;
    std::function<void(VarListTableModel&)> remove;
  } removals[] = {
      {"all rows at once", [](VarListTableModel& m) { m.removeVariableRows({0, 1, 2}); }},
      {"one variable at a time",
       [](VarListTableModel& m) {
         for (uintptr_t h : {101, 100, 102}) m.removeVariable(Var(h));
       }},
      {"the project", [](VarListTableModel& m) { m.removeProject(u"Proj"); }},
  };
  for (const auto& order : orders) {
    for (const auto& removal : removals) {
      FileTable table(order.file);
      for (uintptr_t h : {100, 101, 102}) table.add(h, {{u"Source", u"on"}, {u"Dependent", u"5"}});
      for (int32_t column = 1; column < table.model->columnCount(); ++column) {
        ASSERT_FALSE(table.model->isColumnEmpty(column)) << order.what << " " << column;
      }
      table.host.reads = 0;
      removal.remove(*table.model);
      ASSERT_EQ(table.model->rowCount(), 0) << order.what << ", " << removal.how;
      for (int32_t column = 0; column < table.model->columnCount(); ++column) {
        EXPECT_TRUE(table.model->isColumnEmpty(column))
            << order.what << ", " << removal.how << ": column " << column;
      }
      EXPECT_EQ(table.host.reads, 0) << order.what << ", " << removal.how;
    }
  }
}

}  // namespace
}  // namespace dk::gridedit
