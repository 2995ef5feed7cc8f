// The cell editors per kind of column, what they write, the validity of texts and the painting
// of grey cells and red frames.
#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include "cellbuttonwidget.h"
#include "largerangespinbox.h"
#include "viewfixture.h"

namespace dk::gridedit::ui::testing {
namespace {

// Adds editor helpers to the shown table of the fixture.
class DelegateTest : public TableFixture {
 protected:
  // Opens the editor of one selected cell as a click into it does.
  QWidget* openEditor(int row, int column) {
    // The cell is made selected and current before edit(). indexWidget then returns the open
    // editor, or null when the delegate opened none.
    select({cell(row, column)});
    view->edit(cell(row, column));
    return view->indexWidget(cell(row, column));
  }
  // Commits and closes an editor that is still open.
  void finish(QWidget* editor) {
    // Committing can close and delete the editor, so a QPointer guards each step. Processing
    // events lets the deferred deletion run, so indexWidget is null afterwards.
    QPointer<QWidget> open(editor);
    if (open) emit selector->commitData(open);
    if (open) emit selector->closeEditor(open, QAbstractItemDelegate::NoHint);
    QApplication::processEvents();
  }
};

QString EditorText(QWidget* editor) {
  // The button widget is checked before QLineEdit. Any editor of a kind not listed gives "?",
  // which makes a wrong editor fail the text check.
  if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->text();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
  if (auto* button = qobject_cast<CellButtonWidget*>(editor)) return button->lineEdit()->text();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  return "?";
}

QStringList ComboItems(QWidget* editor) {
  QStringList items;
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

void SetLine(QWidget* editor, const QString& text) {
  // Every editor that is not a button widget is cast to QLineEdit.
  if (auto* button = qobject_cast<CellButtonWidget*>(editor)) button->setText(text);
  else qobject_cast<QLineEdit*>(editor)->setText(text);
}

void SetSpin(QWidget* editor, int value) { qobject_cast<QSpinBox*>(editor)->setValue(value); }

// setCurrentIndex alone does not emit activated, since Qt sends that only on user action. So it is
// emitted by hand here. An item that is not in the list gives index -1.
void Pick(QWidget* editor, const QString& item) {
  auto* combo = qobject_cast<QComboBox*>(editor);
  const int index = combo->findText(item);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// hostTexts overrides the fixture's default host texts by column. shown is the editor's first
// text. writes lists the expected host writes of hostName, in order.
struct EditorCase {
  const char* label;
  int column;
  std::map<int, std::u16string> hostTexts;
  const char* editorClass;
  QString shown;
  std::function<void(QWidget*)> act;  // none: left unchanged
  std::u16string hostName;
  std::vector<std::u16string> writes;
  // An edit that sets the cell's own value: the model writes nothing but commits the row.
  bool sameValue = false;
};

// Whether an edit reached the model.
bool Edited(const EditorCase& c) { return !c.writes.empty() || c.sameValue; }

TEST_F(DelegateTest, EachKindOfColumnGetsItsEditorAndWritesWhatTheUserChose) {
  // Each case follows a pattern. Left-unchanged editors write nothing, even when the host text
  // does not fit the editor: 12.7 shows as 12, and abc as 0. Numbers are written in decimal (256,
  // and 1e3 as 1000). An emptied button line writes the row's default "def". Boolean picks write
  // "False". An emptied or unreadable float writes nothing.
  const EditorCase cases[] = {
      {"string", kName, {}, "QLineEdit", "v1", [](QWidget* e) { SetLine(e, "Pump"); }, u"Name",
       {u"Pump"}},
      {"integer left unchanged on 12.7", kCount, {{kCount, u"12.7"}}, "QSpinBox", "12", nullptr,
       u"count", {}},
      {"integer on a text that is no number", kCount, {{kCount, u"abc"}}, "QSpinBox", "0",
       nullptr, u"count", {}},
      {"integer changed", kCount, {}, "QSpinBox", "12", [](QWidget* e) { SetSpin(e, -40); },
       u"count", {u"-40"}},
      {"positive integer left unchanged on 0", kLevel, {{kLevel, u"0"}}, "QSpinBox", "1",
       nullptr, u"level", {}},
      {"positive integer changed", kLevel, {}, "QSpinBox", "3", [](QWidget* e) { SetSpin(e, 7); },
       u"level", {u"7"}},
      {"hexadecimal integer changed", kAddr, {}, "QSpinBox", "0xff",
       [](QWidget* e) { SetSpin(e, 256); }, u"addr", {u"256"}},
      {"hexadecimal integer left unchanged", kAddr, {}, "QSpinBox", "0xff", nullptr, u"addr", {}},
      {"float emptied", kGain, {}, "dk::gridedit::ui::LargeRangeSpinBox", "2.5",
       [](QWidget* e) { SetLine(e, ""); }, u"gain", {}},
      {"float that does not read", kGain, {}, "dk::gridedit::ui::LargeRangeSpinBox", "2.5",
       [](QWidget* e) { SetLine(e, "abc"); }, u"gain", {}},
      {"float changed", kGain, {}, "dk::gridedit::ui::LargeRangeSpinBox", "2.5",
       [](QWidget* e) { SetLine(e, "1e3"); }, u"gain", {u"1000"}},
      {"float left unchanged", kGain, {{kGain, u"0.1"}}, "dk::gridedit::ui::LargeRangeSpinBox",
       "0.1", nullptr, u"gain", {}},
      {"button line emptied takes the row's default", kScript, {},
       "dk::gridedit::ui::CellButtonWidget", "s1", [](QWidget* e) { SetLine(e, ""); }, u"script",
       {u"def"}},
      {"list closed without a pick", kMode, {}, "QComboBox", "Low", nullptr, u"mode", {}},
      {"list pick of the current item", kMode, {}, "QComboBox", "Low",
       [](QWidget* e) { Pick(e, "Low"); }, u"mode", {}, true},
      {"list on a text that is no item", kMode, {{kMode, u"Medium"}}, "QComboBox", "Low",
       [](QWidget* e) { Pick(e, "High"); }, u"mode", {u"High"}},
      {"boolean", kEnabled, {}, "QComboBox", "Yes", [](QWidget* e) { Pick(e, "No"); },
       u"enabled", {u"False"}},
      {"on and off", kPower, {}, "QComboBox", "on", [](QWidget* e) { Pick(e, "off"); }, u"power",
       {u"False"}},
      {"data type by name", kDataType, {}, "QComboBox", "Double",
       [](QWidget* e) { Pick(e, "Int32"); }, u"dataType", {u"Int32"}},
  };
  // Each case gets its own handle, and so a new row with its own host texts.
  uintptr_t handle = 1;
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.label);
    const int row = addVariable(handle++, c.hostTexts);
    // The records are reset after addVariable, so only the edit's writes and commits are counted.
    host.writes.clear();
    host.commits = 0;
    QWidget* editor = openEditor(row, c.column);
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->metaObject()->className(), c.editorClass);
    EXPECT_EQ(EditorText(editor), c.shown);
    if (c.act) c.act(editor);
    finish(editor);
    EXPECT_EQ(view->indexWidget(cell(row, c.column)), nullptr);
    EXPECT_EQ(writesOf(c.hostName), c.writes);
    // There is at least one commit exactly when the edit reached the model, which includes a pick
    // of the current item that writes nothing.
    EXPECT_EQ(host.commits > 0, Edited(c));
  }
}

// The items come in column-file order. The data type list comes from FakePropertyHost::dataTypes.
TEST_F(DelegateTest, ChoiceEditorsOfferTheColumnsItemsInOrder) {
  const struct {
    int column;
    QStringList items;
  } cases[] = {{kMode, {"Low", "High", "Off"}},
               {kEnabled, {"Yes", "No"}},
               {kPower, {"on", "off"}},
               {kDataType, {"Double", "Int32", "Custom..."}}};
  const int row = addVariable(1);
  for (const auto& c : cases) {
    QWidget* editor = openEditor(row, c.column);
    EXPECT_EQ(ComboItems(editor), c.items) << c.column;
    finish(editor);
  }
}

TEST_F(DelegateTest, CustomDataTypeWritesTheProgramsTypeAndNothingWithoutOne) {
  const int row = addVariable(1);
  host.writes.clear();
  // The editor is opened and the pick made inside finish's argument. With no custom bytes set, the
  // program runs but nothing is written and the cell keeps "Double".
  finish([&] {
    QWidget* editor = openEditor(row, kDataType);
    Pick(editor, "Custom...");
    return editor;
  }());
  EXPECT_EQ(services.customRuns, 1);
  EXPECT_TRUE(writesOf(u"dataType").empty());
  EXPECT_EQ(text(row, kDataType), "Double");

  // Once the program returns bytes, the cell shows the custom type's text after a single write.
  services.customBytes = Bytes("\x01\x02", 2);
  QWidget* editor = openEditor(row, kDataType);
  Pick(editor, "Custom...");
  finish(editor);
  EXPECT_EQ(services.customRuns, 2);
  EXPECT_EQ(text(row, kDataType), "Custom: AQI=");
  // A picked item is written once, also when the view commits the closing editor again.
  EXPECT_EQ(writesOf(u"dataType").size(), 1u);
}

TEST_F(DelegateTest, WritingAPickedChoiceProcessesNoPendingEvents) {
  const int row = addVariable(1);
  QWidget* editor = openEditor(row, kMode);
  ASSERT_NE(editor, nullptr);
  // An event loop inside the write would run this, as it would delete the combo box.
  bool ran = false;
  // A queued call is posted to the editor. It runs only if something processes events before the
  // write's dataChanged.
  QMetaObject::invokeMethod(editor, [&] { ran = true; }, Qt::QueuedConnection);
  // The flag starts true, so the test also fails when no dataChanged for the cell arrives at all.
  bool ranBeforeWrite = true;
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& changed) {
    if (changed == cell(row, kMode)) ranBeforeWrite = ran;
  });
  Pick(editor, "High");
  EXPECT_EQ(text(row, kMode), "High");
  EXPECT_FALSE(ranBeforeWrite);
}

TEST_F(DelegateTest, CellsThatCannotBeEditedOpenNoEditor) {
  const int row = addVariable(1);
  const int off = addVariable(2, {{kMode, u"Off"}});
  // The Off row's gain has no value, as its Mode="Off" default in the column file makes it. This
  // is checked first so the last case tests what it names.
  ASSERT_TRUE(cell(off, kGain).data().isNull());
  const struct {
    const char* label;
    int row, column;
  } cases[] = {{"editor kind None", row, kFixed},
               {"path", row, kPath},
               {"group column", row, kAlarm},
               {"no value for the property", off, kGain}};
  for (const auto& c : cases) {
    EXPECT_EQ(openEditor(c.row, c.column), nullptr) << c.label;
  }
  // While the services report busy, not even an editable integer cell opens an editor.
  services.busy = true;
  EXPECT_EQ(openEditor(row, kCount), nullptr) << "busy";
}

TEST_F(DelegateTest, ButtonRunsTheColumnsProgramForItsWindowAndCommits) {
  const int row = addVariable(1);
  host.writes.clear();
  services.dialogResult = u"chosen";
  auto* editor = qobject_cast<CellButtonWidget*>(openEditor(row, kScript));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->button()->text(), "...");
  // The click runs the column's DialogVI program with an enabled owner window. Its result is
  // written, and the editor is closed once events are processed.
  editor->button()->click();
  QApplication::processEvents();
  EXPECT_EQ(services.programs, std::vector<std::u16string>{u"pick.vi"});
  EXPECT_TRUE(services.ownerGiven);
  EXPECT_EQ(writesOf(u"script"), std::vector<std::u16string>{u"chosen"});
  EXPECT_EQ(view->indexWidget(cell(row, kScript)), nullptr);
}

// Integers reject 2147483648, one past the largest 32-bit int, and hex notation. The hex column
// takes bare hex digits or a 0x prefix, but not "0x" alone. Choice columns match items
// case-sensitively. Uneditable columns and column -1 accept nothing.
TEST_F(DelegateTest, ValidityOfTextsPerColumn) {
  addVariable(1);
  const struct {
    int column;
    QString text;
    bool valid;
  } cases[] = {
      {kCount, "42", true},          {kCount, "-7", true},        {kCount, "1.5", false},
      {kCount, "abc", false},        {kCount, "2147483648", false}, {kCount, "0x10", false},
      {kLevel, "1", true},           {kLevel, "0", false},        {kLevel, "-3", false},
      {kAddr, "ff", true},           {kAddr, "0x1F", true},       {kAddr, "12", true},
      {kAddr, "xyz", false},         {kAddr, "0x", false},        {kGain, "1e3", true},
      {kGain, "-0.5", true},         {kGain, "abc", false},       {kGain, "", false},
      {kMode, "High", true},         {kMode, "high", false},      {kEnabled, "Yes", true},
      {kEnabled, "True", false},     {kDataType, "Int32", true},  {kDataType, "Custom: AQI=", true},
      {kDataType, "custom: x", false}, {kName, "", true},         {kScript, "anything", true},
      {kAlarm, "(1, 2)", false},     {kFixed, "x", false},        {kPath, "/a", false},
      {-1, "1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selector->isValidCellValue(c.column, c.text), c.valid)
        << "column " << c.column << " text " << c.text.toStdString();
  }
}

TEST_F(DelegateTest, SizeHintIsCutFromTheThirdColumnOn) {
  addVariable(1, {{kScript, std::u16string(80, u'w')}});
  // The name is not a host text of addVariable, so it is set through the core with the edit role.
  model->core().setData(model->core().index(0, kName), CellValue(std::u16string(80, u'w')),
                        kEditRole);
  QStyleOptionViewItem option;
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  // Both cells hold 80 characters. The name column's hint grows past 100, while the script
  // column's hint is held at exactly 100.
  EXPECT_GT(selector->sizeHint(option, cell(0, kName)).width(), 100);
  EXPECT_EQ(selector->sizeHint(option, cell(0, kScript)).width(), 100);
}

// A pixel is red, grey or neither.
bool IsRed(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); }

TEST_F(DelegateTest, FramesAndGreyCellsArePaintedAtTheirPixels) {
  // The rectangle that the view hands the delegate, its grid line outside.
  auto PaintedRect = [&](const QModelIndex& index) { return view->visualRect(index); };
  // There are five rows. Only the last one has mode Off, so only its gain cell is empty and
  // painted grey.
  for (uintptr_t h = 1; h <= 5; ++h) addVariable(h, {{kMode, h == 5 ? u"Off" : u"Low"}});
  view->setColumnWidth(kCount, 60);
  // Rows 0-2 form a run (top, sides, bottom), row 3 stands alone (box).
  select({cell(1, kCount), cell(0, kCount), cell(2, kCount)});
  view->markSelectionInColumn(kCount);
  model->setData(cell(3, kCount), 4, kMarkRole);
  // The selection is cleared before painting, so its highlight does not cover the red pixels.
  view->clearSelection();
  const QImage image = render();

  // These are the expected mark kinds of rows 0 to 3: 2 for the top of a run, 1 for its middle, 3
  // for its bottom, and 4 for the single box set through the mark role.
  const int kinds[] = {2, 1, 3, 4};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    ASSERT_EQ(mark(row, kCount), kinds[row]);
    const QRect r = PaintedRect(cell(row, kCount));
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
    // Side bars: 3 pixels wide inside the cell, the last pixel column free.
    for (int x : {x1, x1 + 2, x2 - 3, x2 - 1}) EXPECT_TRUE(IsRed(image, x, midY)) << x;
    for (int x : {x1 + 3, x2 - 4, x2}) EXPECT_FALSE(IsRed(image, x, midY)) << x;
    // Kinds 2 and 4 draw a top bar, and kinds 3 and 4 a bottom bar.
    const bool top = kinds[row] == 2 || kinds[row] == 4;
    const bool bottom = kinds[row] == 3 || kinds[row] == 4;
    // Top and bottom bars are 3 pixels thick inside the cell. The last pixel row, y2, is never
    // red.
    EXPECT_EQ(IsRed(image, midX, y1), top);
    EXPECT_EQ(IsRed(image, midX, y1 + 2), top);
    EXPECT_FALSE(IsRed(image, midX, y1 + 3));
    EXPECT_EQ(IsRed(image, midX, y2 - 3), bottom);
    EXPECT_EQ(IsRed(image, midX, y2 - 1), bottom);
    EXPECT_FALSE(IsRed(image, midX, y2));
  }
  // The Off row has no gain: its cell is light grey all over, its unmarked neighbours are not.
  const QRect grey = PaintedRect(cell(4, kGain));
  // The corners and the centre of the empty gain cell are all light grey.
  for (QPoint p : {grey.topLeft(), grey.center(), grey.bottomRight()})
    EXPECT_EQ(image.pixelColor(p), QColor(Qt::lightGray));
  // The neighbouring row's gain holds a value and is not grey, and the unmarked row 4 has no red
  // side bar.
  EXPECT_NE(image.pixelColor(view->visualRect(cell(3, kGain)).center()), QColor(Qt::lightGray));
  EXPECT_FALSE(IsRed(image, view->visualRect(cell(4, kCount)).left(),
                     view->visualRect(cell(4, kCount)).center().y()));
}

}  // namespace
}  // namespace dk::gridedit::ui::testing
