// The find and replace panel of the editor window: finds texts or numbers in a range within
// chosen property columns, steps from match to match, marks all matches, and replaces the
// current match or all of them as undoable edits of the table.
#pragma once

#include <QList>
#include <QWidget>

#include "findsearch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dk::gridedit::ui {

class FindTarget;
class LargeRangeSpinBox;
class SettingsStore;

class FindWidget : public QWidget {
  Q_OBJECT

 public:
  FindWidget(FindTarget& target, SettingsStore& settings, QWidget* parent);

  // Gives the find text the keyboard focus, or else the Min bound with its text selected.
  virtual void focusFind();
  // Writes the five remembered options as "True" or "False".
  virtual void saveSettings();
  // Reads the five options (default "False") and checks the boxes whose value is "true" in any
  // case; their own change handling runs.
  virtual void loadSettings();

  // The property columns searched, in search order, and the find position.
  const QList<int>& searchColumns() const { return m_searchColumns; }
  FindCell findPosition() const { return m_lastMatch; }

 protected slots:
  void inRangeCheckBoxChanged(int state);
  void inSelectionCheckBoxChanged(int state);
  void findNextButtonClicked();
  void replaceButtonClicked();
  void replaceAllButtonClicked();
  void markAllButtonClicked();
  void treeSelectionChanged();
  void resetFind();

 private:
  void buildWidgets();
  void fillSearchTree();
  QTreeWidgetItem* addPropertyItem(QTreeWidgetItem* parent, int column);
  void addSearchColumn(int column);
  void watchModel();
  FindCriteria criteria() const;
  FindCell findNextMatch();
  QList<FindCell> collectMatches();
  // The text a replacement gives the cell; empty with ok false when nothing is to be replaced.
  QString replacedText(const CellMatcher& matcher, FindCell cell, bool& ok) const;
  void selectMatch(FindCell cell, bool clearFirst);

 public:
  // The panel's widgets, in the order of its fields.
  QPushButton* m_findNextButton;
  QPushButton* m_replaceButton;
  QPushButton* m_replaceAllButton;
  QPushButton* m_markAllButton;
  QLineEdit* m_findEdit;
  QLineEdit* m_replaceEdit;
  LargeRangeSpinBox* m_minEdit;
  LargeRangeSpinBox* m_maxEdit;
  QCheckBox* m_matchCaseBox;
  QCheckBox* m_inSelectionBox;
  QCheckBox* m_matchEntireCellBox;
  QCheckBox* m_searchBackBox;
  QCheckBox* m_inRangeBox;
  QCheckBox* m_markVariableBox;
  QTreeWidget* m_searchTree;

 private:
  FindTarget& m_target;
  SettingsStore& m_settings;
  QList<int> m_searchColumns;
  FindCell m_lastMatch;
  const QObject* m_watchedModel = nullptr;
};

}  // namespace dk::gridedit::ui
