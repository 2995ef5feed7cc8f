// The editor window: what it builds when its start event arrives, adding variables (also when
// the request is dropped with the window), the Find and Help buttons, removing variables, and
// the settings it restores and saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QToolBar>

#include "editorevents.h"
#include "findsearch.h"
#include "findwidget.h"
#include "mainwindow.h"
#include "qtuiplatform.h"
#include "tableitemmodel.h"
#include "varlisttableview.h"
#include "windowfixture.h"

using namespace dk::gridedit::ui;
using dk::gridedit::InstallQtUiPlatform;
using dk::gridedit::ReadyFlag;
using namespace dk::gridedit::ui::testing;

namespace {

// Delivers the posted events (the window's start, requests) as the Qt thread's loop would.
void Deliver() {
  // One call can leave events posted while it runs for a later call; three passes cover the start
  // event and the work it posts in turn, which the tests below need before they read the view or
  // model.
  for (int i = 0; i < 3; ++i) QApplication::sendPostedEvents();
}

// The one button of the window with this text.
QPushButton* ButtonOf(QWidget* window, const char* text) {
  // Stays null when no button has the text; a second match records a failure and the later button
  // is returned.
  QPushButton* found = nullptr;
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text() != QLatin1String(text)) continue;
    EXPECT_EQ(found, nullptr) << text;
    found = button;
  }
  return found;
}

// Each test gets a fresh fake host and prompt recorder, and internal check failures of the
// platform become test failures instead of messages.
class EditorWindow : public ::testing::Test {
 protected:
  EditorWindow() {
    InstallQtUiPlatform().setCheckReporter([this](const std::string& text) {
      ADD_FAILURE() << "internal check failed: " << text;
    });
  }
  // The window is deleted in the body, before the members are destroyed, so it still finds the
  // host and prompts alive; the QPointer is null if the test or the window's own close already
  // deleted it.
  ~EditorWindow() override {
    if (window) delete window.data();
    // Clears the reporter so no later check calls into a fixture that is gone.
    InstallQtUiPlatform().setCheckReporter(nullptr);
  }

  // Builds a window and delivers its start event, so view(), model() and the panels exist on
  // return.
  MainWindow* open() {
    window = new MainWindow;
    Deliver();
    return window;
  }
  void post(std::vector<dk::project::IdkProjectItem*> items, ReadyFlag* ready, dk::com::IUnknown* owner) {
    // The event is given one reference per item; after delivery, or after the window is dropped,
    // each item is back to the count the test gave it.
    for (dk::project::IdkProjectItem* item : items) item->AddRef();
    QCoreApplication::postEvent(window, new AddVariablesEvent(std::move(items), ready, owner));
  }

  RecordingPrompts prompts;
  FakeEditorHost host;
  QPointer<MainWindow> window;
};

}  // namespace

TEST_F(EditorWindow, IsBuiltAndShownWhenItsStartEventArrives) {
  window = new MainWindow;
  EXPECT_EQ(window->view(), nullptr);
  EXPECT_FALSE(window->isVisible());
  Deliver();
  ASSERT_NE(window->view(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tagsheet"));
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(window->windowIcon().isNull());
  // Exactly one registration with the host, for this window's model.
  EXPECT_EQ(host.registered, std::vector<VarListTableModel*>{window->model()});
  EXPECT_EQ(window->view()->model(), window->model());
  EXPECT_EQ(window->model()->QObject::parent(), window.data());

  const QList<QToolBar*> toolbars = window->findChildren<QToolBar*>();
  ASSERT_EQ(toolbars.size(), 1);
  EXPECT_FALSE(toolbars[0]->isMovable());
  QStringList entries;
  for (const QAction* action : toolbars[0]->actions()) {
    entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
    if (!action->isSeparator()) {
      EXPECT_FALSE(action->icon().isNull());
    }
  }
  // Separators read as "|": two groups of edit actions, then Find.
  EXPECT_EQ(entries, (QStringList{"Undo", "Redo", "|", "Copy", "Paste", "|", "Find"}));
  EXPECT_FALSE(window->undoAction()->isEnabled());
  EXPECT_FALSE(window->redoAction()->isEnabled());
  EXPECT_TRUE(window->findAction()->isCheckable());
  EXPECT_EQ(window->findAction()->shortcut(), QKeySequence(QKeySequence::Find));
  EXPECT_FALSE(window->findPanel()->isVisible());

  QPushButton* done = ButtonOf(window, "Done");
  QPushButton* help = ButtonOf(window, "Help");
  ASSERT_TRUE(done && help);
  EXPECT_LT(done->x(), help->x());

  // First opening: the default place and size.
  EXPECT_EQ(window->geometry(), QRect(200, 200, 600, 400));
  // The first five reads are the geometry keys in this order, whatever is read after them.
  EXPECT_EQ(host.config.reads.mid(0, 5),
            (QList<QString>{"TagSheet.fullScreen", "TagSheet.windowTop", "TagSheet.windowLeft",
                            "TagSheet.windowWidth", "TagSheet.windowHeight"}));
}

TEST_F(EditorWindow, AddsTheVariablesOfEachItemAndSetsTheFlag) {
  open();
  CountedItem first(3), second(2), owner;
  ReadyFlag ready{false};
  // Three variables plus two make five rows, one progress step each, and the request's owner gains
  // one reference while the event is pending.
  post({&first, &second}, &ready, &owner);
  EXPECT_EQ(owner.refs, 2) << "the request holds its owner";
  Deliver();
  EXPECT_TRUE(ready);
  EXPECT_EQ(window->model()->rowCount(), 5);
  EXPECT_EQ(host.progressSteps, 5);
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(second.refs, 1);
  // Handling the request releases the item and owner references the post added.
  EXPECT_EQ(owner.refs, 1);
  EXPECT_EQ(window->model()->index(4, kNameColumn).data().toString(), QStringLiteral("v5"));
  EXPECT_TRUE(window->view()->updatesEnabled()) << "the table repaints again after the dialog";

  // No items: no dialog, the flag is set all the same.
  ready = false;
  host.progressSteps = 0;
  post({}, &ready, nullptr);
  Deliver();
  EXPECT_TRUE(ready);
  EXPECT_EQ(host.progressSteps, 0);
}

TEST_F(EditorWindow, ARequestDroppedWithItsWindowReleasesItsItemsAndSetsTheFlag) {
  // The start event has not been delivered, so the add request is still queued behind it when the
  // window goes.
  window = new MainWindow;  // not yet built
  CountedItem item(4), owner;
  ReadyFlag ready{false};
  post({&item}, &ready, &owner);
  EXPECT_EQ(item.refs, 2);
  delete window.data();  // its posted events go with it
  // Destroying the undelivered event still sets the flag and drops its references.
  EXPECT_TRUE(ready);
  EXPECT_EQ(item.refs, 1);
  EXPECT_EQ(owner.refs, 1);
  // The host is released once even though the window was never built.
  EXPECT_EQ(host.loomhostReleases, 1);
}

TEST_F(EditorWindow, FindPressedTwiceShowsThePanelWithItsFocusThenHidesIt) {
  open();
  // Activating the window lets focus move into the panel's edit box.
  window->activateWindow();
  window->findAction()->trigger();
  EXPECT_TRUE(window->findPanel()->isVisible());
  EXPECT_TRUE(window->findAction()->isChecked());
  QApplication::processEvents();
  // If the window is not the active one, hasFocus stays false but the window's focus widget still
  // names the edit box.
  EXPECT_TRUE(window->findPanel()->m_findEdit->hasFocus() ||
              window->focusWidget() == window->findPanel()->m_findEdit);
  window->findAction()->trigger();
  EXPECT_FALSE(window->findPanel()->isVisible());
  EXPECT_FALSE(window->findAction()->isChecked());
}

TEST_F(EditorWindow, HelpRunsTheHelpProgramThroughAnEvent) {
  open();
  ButtonOf(window, "Help")->click();
  // The click only posts the request; the help program runs when the event is delivered.
  EXPECT_EQ(host.helps, 0);
  Deliver();
  EXPECT_EQ(host.helps, 1);
}

TEST_F(EditorWindow, RemovesTheRowsWithASelectedCell) {
  open();
  CountedItem item(5);
  ReadyFlag ready{false};
  post({&item}, &ready, nullptr);
  Deliver();
  QItemSelectionModel* selection = window->view()->selectionModel();
  // Cells selected: one in row 1, and a block over rows 3 and 4; of the rows v1 to v5, rows 1, 3
  // and 4 go, leaving v1 and v3.
  selection->select(window->model()->index(1, kNoteColumn), QItemSelectionModel::Select);
  selection->select(QItemSelection(window->model()->index(3, kNameColumn),
                                   window->model()->index(4, kLevelColumn)),
                    QItemSelectionModel::Select);
  window->removeVars();
  ASSERT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(window->model()->index(0, kNameColumn).data().toString(), QStringLiteral("v1"));
  EXPECT_EQ(window->model()->index(1, kNameColumn).data().toString(), QStringLiteral("v3"));
  EXPECT_TRUE(selection->selectedIndexes().isEmpty());
}

TEST_F(EditorWindow, ClosingSavesTheSettingsAndTheNextWindowRestoresThem) {
  open();
  window->setGeometry(QRect(60, 50, 500, 300));
  window->findPanel()->m_matchCaseBox->setChecked(true);
  // Only the writes made by closing are counted.
  host.config.writes.clear();
  ButtonOf(window, "Done")->click();
  Deliver();
  // Asking for deferred deletes by type delivers the deletion that the close scheduled.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "the window deletes itself when closed";
  EXPECT_EQ(host.unregistered.size(), 1u);
  EXPECT_EQ(host.loomhostReleases, 1);
  // Five geometry keys, then the five find-panel options, in this order.
  EXPECT_EQ(host.config.writes,
            (QList<QString>{"TagSheet.fullScreen", "TagSheet.windowTop", "TagSheet.windowLeft",
                            "TagSheet.windowWidth", "TagSheet.windowHeight", "TagSheet.matchCase",
                            "TagSheet.inSelection", "TagSheet.matchEntireCell",
                            "TagSheet.searchBack", "TagSheet.markVariable"}));
  // Values are stored as text.
  EXPECT_EQ(host.config.values["TagSheet.windowWidth"], "500");

  open();
  // The new window reads back what the closed one wrote through the same fake config.
  EXPECT_EQ(window->geometry(), QRect(60, 50, 500, 300));
  EXPECT_TRUE(window->findPanel()->m_matchCaseBox->isChecked());
  delete window.data();

  // Stored while maximized: the next window opens maximized.
  host.config.values["TagSheet.fullScreen"] = "True";
  open();
  EXPECT_TRUE(window->isMaximized());
}

TEST_F(EditorWindow, TwoOpeningsMakeTwoWindowsWithTheirOwnTables) {
  open();
  // Kept so the first window can be deleted here; the fixture deletes only the latest.
  QPointer<MainWindow> first = window;
  open();
  EXPECT_NE(first.data(), window.data());
  EXPECT_NE(first->model(), window->model());
  EXPECT_EQ(host.registered.size(), 2u);
  delete first.data();
}

TEST_F(EditorWindow, TheLastWindowToGoEmptiesThePixmapCache) {
  // The cache's timer belongs to this thread; left running, the cache's destruction at the
  // process's end, on another thread, warns that it cannot stop it.
  const QString key = QStringLiteral("editor-window-test");
  // An entry placed before any window opens shows whether the cache was cleared.
  ASSERT_TRUE(QPixmapCache::insert(key, QPixmap(4, 4)));
  open();
  QPointer<MainWindow> first = window;
  open();
  QPixmap found;
  delete first.data();
  EXPECT_TRUE(QPixmapCache::find(key, &found)) << "a window is still open";
  delete window.data();
  EXPECT_FALSE(QPixmapCache::find(key, &found));
}

TEST_F(EditorWindow, FindAndReplaceWorkOnTheTableAndItsUndo) {
  open();
  CountedItem item(4);
  // No flag and no owner: the request accepts nulls for both.
  post({&item}, nullptr, nullptr);
  Deliver();
  FindWidget* find = window->findPanel();
  find->m_findEdit->setText(QStringLiteral("Mid"));
  find->m_replaceEdit->setText(QStringLiteral("High"));
  // All four rows hold Mid in their level cell, so replacing gives four replacements, reported in
  // a prompt; the new value also reaches the host's stored value for the level property.
  find->m_replaceAllButton->click();
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().text, QStringLiteral("Made 4 replacements."));
  EXPECT_EQ(window->model()->index(3, kLevelColumn).data().toString(), QStringLiteral("High"));
  EXPECT_EQ(host.values[std::make_pair(uintptr_t{4}, std::u16string(u"level"))], u"High");
  EXPECT_TRUE(window->undoAction()->isEnabled());

  // A step that changes nothing is not kept, and not reported as replacements.
  find->m_findEdit->setText(QStringLiteral("High"));
  // Replacing High with High changes no cell, so no prompt is added and no undo step is pushed;
  // the single undo below then empties the stack.
  const int boxes = prompts.shown.size();
  find->m_replaceAllButton->click();
  EXPECT_EQ(prompts.shown.size(), boxes);

  window->undoAction()->trigger();
  EXPECT_EQ(window->model()->index(3, kLevelColumn).data().toString(), QStringLiteral("Mid"));
  EXPECT_FALSE(window->undoAction()->isEnabled());
  EXPECT_TRUE(window->redoAction()->isEnabled());

  // Sorting moves the rows under the find position: the next Find Next starts afresh.
  find->m_findEdit->setText(QStringLiteral("note v3"));
  // Finding sets a valid position; sorting by count, descending, reorders the rows and must
  // invalidate it.
  find->m_findNextButton->click();
  ASSERT_TRUE(find->findPosition().valid());
  window->model()->sort(kCountColumn, Qt::DescendingOrder);
  EXPECT_FALSE(find->findPosition().valid());
}

// The matcher reads the editor's text cells in place and its number cells as the view shows
// them; both give what the displayed texts say.
TEST_F(EditorWindow, CellsMatchAsTheirDisplayedTexts) {
  open();
  CountedItem item(4);
  post({&item}, nullptr, nullptr);
  Deliver();
  ASSERT_EQ(window->model()->rowCount(), 4);
  // Every column is shown, so each case counts over all cells whatever the view hid by default.
  for (int column = 0; column < window->model()->columnCount(); ++column)
    window->view()->setColumnHidden(column, false);
  struct Case {
    const char* what;
    const char* find;
    bool matchCase, entireCell;
    int matches;
  };
  // Counts run over every cell of the four rows; each row's level cell reads Mid, which gives four
  // matches in each Mid case.
  const Case cases[] = {
      {"contains, any case", "MID", false, false, 4},
      {"contains, case", "mid", true, false, 0},
      {"entire cell, any case", "mid", false, true, 4},
      {"entire cell, case", "Mid", true, true, 4},
      {"part of a cell is not the entire cell", "Mi", false, true, 0},
      {"name, path and note", "V2", false, false, 3},
      {"numbers as their texts", "0", false, false, 4},
      {"a number cell entire", "20", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FindCriteria criteria;
    criteria.findText = QString::fromUtf8(c.find);
    criteria.matchCase = c.matchCase;
    criteria.matchEntireCell = c.entireCell;
    // A fresh matcher for each criteria, reading the window's view.
    const CellMatcher matcher(criteria, *window->view());
    int matches = 0;
    for (int row = 0; row < window->model()->rowCount(); ++row)
      for (int column = 0; column < window->model()->columnCount(); ++column)
        if (matcher.matches(row, column)) ++matches;
    EXPECT_EQ(matches, c.matches);
  }
}
