/*
 * Builds a shown table for each test. It installs the recording platform and the fake services,
 * loads the column file and fails the test on any message from it, then creates the model and the
 * delegate under one owner QObject. Teardown frees the view before the owner, uninstalls the
 * fakes, and then fails the test on any internal check that was recorded. Helpers add variables
 * from default host texts, select cells, filter the host's writes and grab the painted viewport.
 */
#include "viewfixture.h"

#include <QItemSelectionModel>

namespace dk::gridedit::ui::testing {

namespace {

// Host texts of a new variable, by column; groups and the path are not loaded from here.
const std::map<int, std::u16string> kDefaultTexts = {
    {kMode, u"Low"},   {kCount, u"12"},    {kLevel, u"3"},        {kGain, u"2.5"},
    {kEnabled, u"TRUE"}, {kAddr, u"255"},  {kDataType, u"Double"}, {kScript, u"s1"},
    {kHi, u"5"},       {kLo, u"1"},        {kMax, u"9"},          {kFixed, u"x"},
    {kPower, u"true"}};

}  // namespace

TableFixture::TableFixture() {
  // The fakes are installed before anything is built, so checks and service calls made during
  // construction are recorded too.
  SetUiPlatform(&ui);
  SetViewServices(&services);
  const std::string file = kColumnFile;
  properties = std::make_unique<PropertyManager>(
      propertyHost, &file, true,
      [](const std::u16string&, const std::u16string& message, const char*) {
        ADD_FAILURE() << "column file: " << QString::fromStdU16String(message).toStdString();
      });
  owner = std::make_unique<QObject>();
  view = std::make_unique<VarListTableView>();
  // The model and the delegate are owned by owner, not by the fixture's pointers. The delegate is
  // set before the model.
  model = new VarListTableModel(*properties, host, view.get(), owner.get());
  selector = new Delegate::PropertySelectorDelegate(view.get(), owner.get(), model);
  view->setItemDelegate(selector);
  view->setModel(model);
  view->resize(900, 300);
  view->show();
}

// The view goes first so it stops using the model. Resetting owner then deletes the model and the
// delegate, while the fakes are still installed.
TableFixture::~TableFixture() {
  view.reset();
  owner.reset();
  SetViewServices(nullptr);
  SetUiPlatform(nullptr);
  EXPECT_TRUE(ui.checks.empty()) << "internal check failed: " << ui.checks.front();
}

// Columns without a text stay empty strings. The handle number is cast to an item pointer only as
// an opaque identity. The variable is named v<handle> with path /Project/Lib/v<handle>, and the
// core's row is returned.
int TableFixture::addVariable(uintptr_t handle, const std::map<int, std::u16string>& changes) {
  std::map<int, std::u16string> texts = kDefaultTexts;
  for (const auto& [column, value] : changes) texts[column] = value;
  std::vector<std::u16string> values(kColumnCount);
  for (const auto& [column, value] : texts) values[column] = value;
  const VariableInterface variable{reinterpret_cast<IdkProjectItem*>(handle), handle};
  const std::u16string name = u"v" + QString::number(handle).toStdU16String();
  return model->core().addVariable(variable, name, u"/Project/Lib/" + name, values);
}

void TableFixture::select(const std::vector<QModelIndex>& cells) {
  QItemSelectionModel* selection = view->selectionModel();
  selection->clearSelection();
  if (cells.empty()) return;
  // NoUpdate makes the first cell current without selecting it, so the loop alone decides the
  // selection.
  selection->setCurrentIndex(cells.front(), QItemSelectionModel::NoUpdate);
  for (const QModelIndex& index : cells) selection->select(index, QItemSelectionModel::Select);
}

std::vector<std::u16string> TableFixture::writesOf(const std::u16string& name) const {
  std::vector<std::u16string> texts;
  for (const auto& write : host.writes)
    if (write.name == name) texts.push_back(write.text);
  return texts;
}

QImage TableFixture::render() {
  // Pending layout and paint events run first, so the grab shows the current state.
  QApplication::processEvents();
  return view->viewport()->grab().toImage();
}

}  // namespace dk::gridedit::ui::testing
