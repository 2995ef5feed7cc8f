// The Tagsheet editor's window: the toolbar, the variable table with its Done and Help buttons,
// the find panel, and the handling of the events that build it, add variables and show help.
#pragma once

#include <QMainWindow>
#include <memory>

class QAction;

namespace dk::gridedit::ui {

class AddVariablesEvent;
class EditorHost;
class FindWidget;
class TableFindTarget;
class VarListTableModel;
class VarListTableView;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Built empty; its contents are made when its start event arrives. Needs the editor host.
  MainWindow();
  ~MainWindow() override;

  virtual VarListTableModel* model() const { return m_model; }
  VarListTableView* view() const { return m_view; }
  FindWidget* findPanel() const { return m_findPanel; }
  QAction* undoAction() const { return m_undoAction; }
  QAction* redoAction() const { return m_redoAction; }
  QAction* findAction() const { return m_findAction; }

 public slots:
  virtual void removeVars();
  // Gives the view its model, restores the geometry and the find options, then shows.
  virtual void show();
  virtual void help();

 protected slots:
  virtual void toggleFind();

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void init();
  void addVariables(AddVariablesEvent& event);

  VarListTableView* m_view = nullptr;
  VarListTableModel* m_model = nullptr;
  FindWidget* m_findPanel = nullptr;
  EditorHost* m_host;
  std::unique_ptr<TableFindTarget> m_findTarget;
  QAction* m_undoAction = nullptr;
  QAction* m_redoAction = nullptr;
  QAction* m_findAction = nullptr;
  // The core's handle of the view, under which the progress dialogs find the view's widget.
  const void* m_coreView = nullptr;
};

}  // namespace dk::gridedit::ui
