/*
 * Tests the undoable edit and replace actions through the table model. A name given to several
 * rows is numbered per row. An action that changes nothing is dropped, and a row the host refuses
 * takes the whole action back with a warning box. Undo restores first values even after group
 * cells follow an edit. A refused undo commit leaves the host's value in place. Replace-all
 * delegates matching to a replacer the caller supplies. A host rename clears both histories. A
 * seeded random run checks that undoing everything restores the table and the host's committed
 * state.
 */
#include "undoactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// Mixes gtest with TableTest, so each test gets a fresh model and host, with handles from 100.
class UndoActionsTest : public ::testing::Test, public TableTest {
 protected:
  // Goes through doAction like a real editor, so history, commits and notices all apply.
  void act(std::vector<int32_t> rows, int32_t column, const char16_t* value) {
    model->doAction(std::make_unique<EditAction>(model.get(), std::move(rows), column,
                                                 CellValue(value)));
  }
};

TEST_F(UndoActionsTest, NamesOnSeveralRowsAreNumberedAndOneUndoRestoresThem) {
  addRows(4);
  act({0, 2, 3}, kName, u"Pump");
  // Rows are numbered in row order, one progress step per row, giving 3 steps in all.
  EXPECT_EQ(text(0, kName), u"Pump1");
  EXPECT_EQ(text(2, kName), u"Pump2");
  EXPECT_EQ(text(3, kName), u"Pump3");
  EXPECT_EQ(listener.only("undo"), Strings{"undo on"});
  EXPECT_EQ(ui.progressSteps, 3);
  host.log.clear();
  model->undo();
  EXPECT_EQ(text(0, kName), u"Var100");
  EXPECT_EQ(text(2, kName), u"Var102");
  EXPECT_EQ(text(3, kName), u"Var103");
  // Undo writes rows back in reverse: 103, then 102, then 100. Each row is written, committed and
  // refreshed in turn.
  EXPECT_EQ(host.log, (Strings{"write 103 Name=Var103", "commit 103", "refresh 103",
                               "write 102 Name=Var102", "commit 102", "refresh 102",
                               "write 100 Name=Var100", "commit 100", "refresh 100"}));
  EXPECT_EQ(listener.only("undo"), (Strings{"undo on", "undo off"}));
  EXPECT_EQ(listener.only("redo"), Strings{"redo on"});

  act({1}, kName, u"Pump");
  EXPECT_EQ(text(1, kName), u"Pump");
  // A new action after an undo empties the redo stack.
  EXPECT_EQ(listener.only("redo"), (Strings{"redo on", "redo off"}));
  EXPECT_FALSE(model->canRedo());
}

TEST_F(UndoActionsTest, AnEditThatChangesNothingIsDropped) {
  addRows(3);
  // Every row already holds "m" from addRows, so nothing is written and nothing is recorded.
  act({0, 1, 2}, kUnits, u"m");
  EXPECT_FALSE(model->canUndo());
  EXPECT_TRUE(listener.only("undo").empty());
  // Each row was still committed.
  EXPECT_EQ(host.log, (Strings{"commit 100", "refresh 100", "commit 101", "refresh 101",
                               "commit 102", "refresh 102"}));
}

TEST_F(UndoActionsTest, ARefusedRowTakesTheWholeActionBack) {
  addRows(3);
  act({0}, kUnits, u"mm");
  listener.events.clear();
  // Row 100 commits "km" first. The refusal at 101 then rolls 100 back and commits its old "mm",
  // and row 102 is never edited.
  host.refuseCommit = [](uintptr_t h) { return h == 101; };
  act({0, 1, 2}, kUnits, u"km");
  EXPECT_EQ(ui.boxes, Strings{"Invalid Change: That change is invalid."});
  EXPECT_EQ(text(0, kUnits), u"mm");
  EXPECT_EQ(text(1, kUnits), u"m");
  EXPECT_EQ(text(2, kUnits), u"m");  // never reached
  EXPECT_EQ(host.committed[100][u"Units"], u"mm");
  EXPECT_TRUE(listener.only("undo").empty());
  // The refused action left no history, so this undo takes back the earlier "mm" edit.
  model->undo();
  EXPECT_EQ(text(0, kUnits), u"m");

  // An unreadable hex text fails its row the same way, and nothing reaches the host.
  host.refuseCommit = nullptr;
  host.log.clear();
  // "0xq" is not readable hex. The row stays "0x20", which is 32, and the only write puts back
  // that unchanged 32.
  act({1}, kPoints, u"0xq");
  EXPECT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(text(1, kPoints), u"0x20");
  EXPECT_EQ(host.committed[101][u"Network:BuffSize"], u"32");
  EXPECT_EQ(host.log, (Strings{"write 101 Network:BuffSize=32", "commit 101", "refresh 101"}));
}

TEST_F(UndoActionsTest, UndoPutsACellChangedTwiceBackToItsFirstValue) {
  // Handle 100 is even, so Enabled is "False" and the dependent cells load as null.
  addRows(1);
  // Enabling sets both group members, and the group cell follows each of them.
  act({0}, kEnabled, u"Yes");
  ASSERT_EQ(text(0, kBuffer), u"(on, 0x20)");
  model->undo();
  // After the undo the dependents are null again, exactly as addRows loaded them.
  EXPECT_EQ(rowTexts(0), (std::vector<std::u16string>{u"/Proj/Lib", u"Var100", u"m", u"0",
                                                      u"No", u"<null>", u"<null>", u"<null>",
                                                      u"<null>", u"off", u"x"}));
  model->redo();
  ASSERT_EQ(text(0, kBuffer), u"(on, 0x20)");
  // The redo brings back Size from the host's staged "12.5".
  EXPECT_EQ(text(0, kSize), u"12.5");
}

TEST_F(UndoActionsTest, ARefusedRedoIsTakenBackAndReported) {
  addRows(2);
  act({0, 1}, kUnits, u"km");
  model->undo();
  listener.events.clear();
  host.refuseCommit = [](uintptr_t h) { return h == 101; };
  // Row 100 redoes, then 101 is refused. Both rows return to "m" and the action is discarded
  // rather than put back on either stack.
  model->redo();
  EXPECT_EQ(ui.boxes, Strings{"Invalid Change: That change is invalid."});
  EXPECT_EQ(text(0, kUnits), u"m");
  EXPECT_EQ(text(1, kUnits), u"m");
  EXPECT_FALSE(model->canUndo());
  EXPECT_FALSE(model->canRedo());
  // No undo notice fires because undo was already off before the redo.
  EXPECT_EQ(listener.only("undo"), Strings{});
  EXPECT_EQ(listener.only("redo"), Strings{"redo off"});
}

TEST_F(UndoActionsTest, AFailedUndoCommitReloadsTheRow) {
  addRows(2);
  act({1}, kUnits, u"km");
  act({1}, kCount, u"9");
  // The host takes the write but refuses the commit, and keeps what it has.
  host.refuseCommit = [](uintptr_t h) { return h == 101; };
  // The commit of 101 is refused, so the host restores its committed map, which already holds "9"
  // and "km" from the two acts. The row reloads those values, and the action still moves to the
  // redo stack.
  model->undo();
  EXPECT_EQ(text(1, kCount), u"9");
  EXPECT_EQ(text(1, kUnits), u"km");
  EXPECT_EQ(host.values[101][u"Count"], u"9");
  EXPECT_TRUE(model->canRedo());
}

TEST_F(UndoActionsTest, ReplaceAll) {
  addRows(3);
  ASSERT_TRUE(edit(0, kUnits, u"Alpha"));
  ASSERT_TRUE(edit(1, kUnits, u"Apfel"));
  const std::vector<ModelIndex> cells{model->index(0, kUnits), model->index(1, kUnits),
                                      model->index(2, kUnits)};
  // The letter comparison is the caller's: this one folds ASCII letters only, and records
  // what it was asked.
  std::vector<std::string> calls;
  // Scans left to right and replaces non-overlapping matches. "Alpha", with "a" → "b" in any case,
  // gives "blphb".
  const TextReplacer asciiReplace = [&calls](const std::u16string& text,
                                             const std::u16string& find,
                                             const std::u16string& replacement, bool sensitive) {
    calls.push_back(Narrow(text) + "|" + Narrow(find) + "|" + Narrow(replacement) +
                    (sensitive ? "|case" : "|any case"));
    auto fold = [sensitive](char16_t c) {
      // Only A–Z are lowered by 32, and only when the match ignores case.
      return !sensitive && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    };
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
      const bool here = i + find.size() <= text.size() &&
                        std::equal(find.begin(), find.end(), text.begin() + std::ptrdiff_t(i),
                                   [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
      if (here) {
        out += replacement;
        i += find.size();
      } else {
        out.push_back(text[i++]);
      }
    }
    return out;
  };
  model->doAction(std::make_unique<ReplaceAllAction>(model.get(), cells, u"a", u"b",
                                                     ReplaceAllAction::CaseInsensitive,
                                                     asciiReplace));
  EXPECT_EQ(text(0, kUnits), u"blphb");
  EXPECT_EQ(text(1, kUnits), u"bpfel");
  EXPECT_EQ(text(2, kUnits), u"m");
  EXPECT_EQ(calls, (Strings{"Alpha|a|b|any case", "Apfel|a|b|any case", "m|a|b|any case"}));
  calls.clear();
  // Nothing changed: the action is dropped.
  model->doAction(std::make_unique<ReplaceAllAction>(model.get(), cells, u"B", u"c",
                                                     ReplaceAllAction::CaseSensitive,
                                                     asciiReplace));
  EXPECT_EQ(text(0, kUnits), u"blphb");
  EXPECT_EQ(calls, (Strings{"blphb|B|c|case", "bpfel|B|c|case", "m|B|c|case"}));
  // Without a comparison the cells keep their texts.
  model->doAction(std::make_unique<ReplaceAllAction>(model.get(), cells, u"b", u"c",
                                                     ReplaceAllAction::CaseSensitive,
                                                     TextReplacer()));
  EXPECT_EQ(text(0, kUnits), u"blphb");
  // With no replacer, each of the three cells reports one check named after the member.
  EXPECT_EQ(ui.checks, (Strings{"m_replacer", "m_replacer", "m_replacer"}));
  calls.clear();
  // The one-argument form sets every cell to "Pump" without calling any replacer.
  model->doAction(std::make_unique<ReplaceAllAction>(model.get(), cells, u"Pump"));
  EXPECT_EQ(text(2, kUnits), u"Pump");
  EXPECT_TRUE(calls.empty());
  // Only two actions were kept, the Pump fill and the first replace, so two undos empty the
  // history.
  model->undo();
  model->undo();
  EXPECT_FALSE(model->canUndo());
  EXPECT_EQ(text(0, kUnits), u"Alpha");
  EXPECT_EQ(text(1, kUnits), u"Apfel");
  EXPECT_EQ(text(2, kUnits), u"m");
}

TEST_F(UndoActionsTest, AHostRenameClearsBothHistories) {
  addRows(2);
  act({0}, kUnits, u"km");
  act({1}, kUnits, u"cm");
  model->undo();
  listener.events.clear();
  // The rename also clears the redo left by the undo before it.
  model->renameVariable(Var(100), u"Renamed");
  EXPECT_EQ(listener.only("undo"), Strings{"undo off"});
  EXPECT_EQ(listener.only("redo"), Strings{"redo off"});
  EXPECT_EQ(model->headerData(0, Orientation::Vertical, kEditRole), CellValue(u"Renamed"));
}

// Random edits, sorts, undos and redos; undoing everything gives back the table and the
// host's project as they were.
TEST_F(UndoActionsTest, RandomHistoryUndoneRestoresTableAndHost) {
  addRows(8);
  const auto tableOf = [this] {
    std::vector<std::vector<std::u16string>> rows;
    for (int32_t row = 0; row < model->rowCount(); ++row) rows.push_back(rowTexts(row));
    return rows;
  };
  const auto table = tableOf();
  const auto store = host.committed;
  // A fixed seed makes the random history the same on every run.
  std::mt19937 random(2718);
  const int32_t columns[] = {kName, kUnits, kCount, kEnabled, kSize, kUseBuffer, kPoints, kLogging};
  // Covers valid and invalid booleans, hex and numbers, empty text, a plain name, and "refused",
  // which the host rejects.
  const char16_t* values[] = {u"Yes", u"No", u"on", u"off", u"0x7", u"ff", u"zz", u"3.5",
                              u"nan", u"", u"Pump", u"refused"};
  // Stops at 400 steps or 20 seconds, whichever comes first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int step = 0; step < 400 && std::chrono::steady_clock::now() < deadline; ++step) {
    // Remainders 0–2 edit, 3 sorts, 4 undoes and 5 redoes, so about half the steps are edits.
    switch (random() % 6) {
      case 0:
      case 1:
      case 2: {
        // As the editors do: only cells that hold a value.
        const int32_t column = columns[random() % std::size(columns)];
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < model->rowCount(); ++row) {
          // Each row is picked with chance 1/3, so an edit can have no rows.
          if (random() % 3 == 0 && !model->cellValue(row, column).isNull()) rows.push_back(row);
        }
        act(rows, column, values[random() % std::size(values)]);
        break;
      }
      case 3:
        // Any column can be chosen, including Path, in either sort order.
        model->sort(int32_t(random() % kColumns), int32_t(random() % 2));
        break;
      case 4:
        model->undo();
        break;
      default:
        model->redo();
        break;
    }
  }
  while (model->canUndo()) model->undo();
  EXPECT_EQ(tableOf(), table);
  EXPECT_EQ(host.committed, store);
  EXPECT_TRUE(ui.checks.empty());
}

}  // namespace
}  // namespace dk::gridedit
