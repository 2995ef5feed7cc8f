/*
 * Builds the editor window in stages. The constructor only counts the window and posts a start
 * event. Handling that event makes the table view and model, the toolbar, the Done and Help
 * buttons and the hidden find panel, registers the model with the host and shows the window. Later
 * custom events add project items' variables under a progress dialog, or ask the host for help.
 * Closing unregisters the model and saves the geometry and find options. Destruction forgets the
 * view handle, releases the host's loomhost and empties the pixmap cache after the last window.
 */
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "editorevents.h"
#include "editorhost.h"
#include "editorimages.h"
#include "findwidget.h"
#include "propertyselectordelegate.h"
#include "qtuiplatform.h"
#include "tablefindtarget.h"
#include "tableitemmodel.h"
#include "varlisttableview.h"
#include "varprogressdialog.h"
#include "windowsettings.h"

namespace dk::gridedit::ui {

namespace {

// The editor windows that exist; used on the GUI thread only.
int gWindows = 0;

}  // namespace

// The contents are not made here but when the event loop delivers the posted start event. A null
// current host leaves the window empty, because init then returns at once.
MainWindow::MainWindow() : QMainWindow(nullptr), m_host(CurrentEditorHost()) {
  ++gWindows;
  QCoreApplication::postEvent(this, new InitEvent);
}

MainWindow::~MainWindow() {
  // Forgetting the handle means a progress dialog opened later for this core view finds no widget
  // to show over.
  if (m_coreView) InstallQtUiPlatform().setViewWidget(m_coreView, nullptr);
  if (m_host) m_host->releaseLoomhost();
  // The toolkit's pixmap cache, which the windows' styles fill, is a process static with a
  // timer of this thread. The process's end destroys it on another thread (the Qt thread
  // outlives every window), where its timer cannot be stopped: empty it, which stops the
  // timer, once the last window goes.
  if (--gWindows == 0) QPixmapCache::clear();
}

// Events are told apart by their dynamic type. A custom event of any other type is ignored.
void MainWindow::customEvent(QEvent* event) {
  if (dynamic_cast<InitEvent*>(event)) {
    init();
  } else if (auto* add = dynamic_cast<AddVariablesEvent*>(event)) {
    addVariables(*add);
  } else if (dynamic_cast<HelpEvent*>(event)) {
    if (m_host) m_host->showHelp();
  }
}

// m_view is set only below, so a second start event does nothing. The same null test in show,
// removeVars, closeEvent and addVariables marks a window that was never built.
void MainWindow::init() {
  if (m_view || !m_host) return;
  LoadEditorImages();
  // Closing deletes the window, and with it runs the destructor's cleanup.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(QStringLiteral(":/NetVar.png")));

  m_view = new VarListTableView(nullptr);
  m_model = new VarListTableModel(m_host->properties(), m_host->modelHost(), m_view, this);
  m_coreView = m_model->core().view();
  // The view's widget is registered under the core's handle, so progress dialogs opened for this
  // model appear over m_view.
  InstallQtUiPlatform().setViewWidget(m_coreView, m_view);
  // The table closes its window when a project's removal leaves it without rows.
  m_model->core().setCloseHandler([this] { close(); });

  auto* toolbar = new QToolBar(nullptr);
  auto addAction = [&](const char* icon, const char* text) {
    return toolbar->addAction(QIcon(QString::fromLatin1(icon)), tr(text));
  };
  m_undoAction = addAction(":/Undo.png", "Undo");
  connect(m_undoAction, &QAction::triggered, m_model, &VarListTableModel::undo);
  m_redoAction = addAction(":/Redo.png", "Redo");
  connect(m_redoAction, &QAction::triggered, m_model, &VarListTableModel::redo);
  toolbar->addSeparator();
  QAction* copy = addAction(":/Copy.png", "Copy");
  connect(copy, &QAction::triggered, m_view, &VarListTableView::copy);
  QAction* paste = addAction(":/Paste.png", "Paste");
  connect(paste, &QAction::triggered, m_view, &VarListTableView::paste);
  toolbar->addSeparator();
  m_findAction = addAction(":/Find.png", "Find");
  m_findAction->setCheckable(true);
  m_findAction->setShortcut(QKeySequence::Find);
  connect(m_findAction, &QAction::triggered, this, &MainWindow::toggleFind);
  toolbar->setMovable(false);
  addToolBar(toolbar);

  connect(m_model, &VarListTableModel::undoEnabled, m_undoAction, &QAction::setEnabled);
  connect(m_model, &VarListTableModel::redoEnabled, m_redoAction, &QAction::setEnabled);
  // Both actions start disabled until the model's signals report whether undo and redo are
  // possible.
  m_undoAction->setEnabled(false);
  m_redoAction->setEnabled(false);

  m_view->setItemDelegate(new Delegate::PropertySelectorDelegate(m_view, this, m_model));
  m_view->resizeColumnsToContents();

  auto* done = new QPushButton(tr("Done"), this);
  auto* helpButton = new QPushButton(tr("Help"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(done);
  buttons->addWidget(helpButton);
  buttons->setContentsMargins(5, 5, 5, 5);
  auto* right = new QVBoxLayout;
  right->addWidget(m_view);
  right->addLayout(buttons);
  right->setContentsMargins(0, 0, 0, 0);
  // The find panel works on the table through this target, which the window owns.
  m_findTarget = std::make_unique<TableFindTarget>(m_view, m_model, m_host->properties());
  m_findPanel = new FindWidget(*m_findTarget, m_host->settings(), nullptr);
  // The panel starts hidden; the checkable Find action shows it through toggleFind.
  m_findPanel->hide();
  auto* outer = new QHBoxLayout;
  outer->addWidget(m_findPanel);
  outer->addLayout(right);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* central = new QWidget(this);
  central->setLayout(outer);
  setCentralWidget(central);
  connect(done, &QPushButton::clicked, this, &QWidget::close);
  connect(helpButton, &QPushButton::clicked, this, &MainWindow::help);

  setWindowTitle(tr("Tagsheet"));
  // The model is registered just before the first show; closeEvent unregisters it.
  m_host->registerModel(m_model);
  show();
}

void MainWindow::show() {
  // A window that was never built has no view or model, so nothing is shown.
  if (!m_view) return;
  m_view->setModel(m_model);
  QList<QRect> screens;
  // The current screen geometries go to the restore, which decides the placement against them.
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
  const WindowPlacement placement = window_settings::restore(m_host->settings(), screens);
  setGeometry(placement.geometry);
  // The find options are read again on each show, before the window appears.
  m_findPanel->loadSettings();
  if (placement.maximized) {
    showMaximized();
  } else {
    QMainWindow::show();
  }
}

// Help is posted as an event, so the host's help runs from the event loop in customEvent rather
// than inside the button's click handler.
void MainWindow::help() { QCoreApplication::postEvent(this, new HelpEvent); }

void MainWindow::toggleFind() {
  if (!m_findPanel) return;
  if (m_findPanel->isVisible()) {
    m_findPanel->hide();
  } else {
    m_findPanel->show();
    m_findPanel->focusFind();
  }
  // Triggering the checkable action toggles its check by itself. Setting it from the panel's
  // visibility afterwards keeps the two in step.
  m_findAction->setChecked(m_findPanel->isVisible());
}

void MainWindow::removeVars() {
  if (!m_view) return;
  std::vector<int32_t> rows;
  // Overlapping selection ranges repeat rows, so the rows are sorted and deduplicated. For
  // example, ranges over rows 2–4 and 3–5 give 2,3,4,3,4,5, which becomes 2,3,4,5.
  for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  m_model->core().removeVariableRows(rows);
  // The selection's rows no longer hold the same variables once the rows are removed.
  m_view->clearSelectionAndMarks();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A window that was never built saves nothing and only accepts the close.
  if (m_view) {
    m_host->unregisterModel(m_model);
    window_settings::save(m_host->settings(), {geometry(), isMaximized()});
    m_findPanel->saveSettings();
  }
  event->accept();
}

void MainWindow::addVariables(AddVariablesEvent& event) {
  if (m_view && !event.items().empty()) {
    int32_t total = 0;
    // The total is counted before any adding, so the dialog gets its maximum in advance. A null
    // item counts as zero.
    for (dk::project::IdkProjectItem* item : event.items()) total += m_host->countVariables(item);
    VarProgressDialog progress(total, m_view);
    for (std::size_t i = 0; i < event.items().size(); ++i) {
      // Taking the item leaves the event without it, so this loop releases it after its variables
      // are added. The event releases only the items it still holds.
      dk::project::IdkProjectItem* item = event.takeItem(i);
      m_host->addItemVariables(item, m_model, &progress);
      if (item) item->Release();
    }
  }
  // The event releases what it still holds and sets the request's flag when Qt deletes it,
  // right after this handler.
}

}  // namespace dk::gridedit::ui
