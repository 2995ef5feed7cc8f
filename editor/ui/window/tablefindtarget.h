// The find panel's table: the editor's view with its marks and selector delegate, and the undo
// actions of its model.
#pragma once

#include "findtarget.h"

namespace dk::gridedit::ui {

class VarListTableModel;
class VarListTableView;

class TableFindTarget : public FindTarget {
 public:
  TableFindTarget(VarListTableView* view, VarListTableModel* model,
                  const PropertyManager& properties);

  QTableView* view() override;
  const PropertyManager& properties() override { return m_properties; }
  void clearSelectionAndMarks() override;
  bool isValidCellValue(int column, const QString& text) override;
  void replaceCell(FindCell cell, const QString& text) override;
  bool replaceAll(const QList<FindCell>& cells, const QString& fixedText,
                  const QString& findText, const QString& replaceText,
                  Qt::CaseSensitivity caseSensitivity) override;

 private:
  VarListTableView* m_view;
  VarListTableModel* m_model;
  const PropertyManager& m_properties;
};

}  // namespace dk::gridedit::ui
