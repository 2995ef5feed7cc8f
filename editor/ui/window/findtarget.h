// What the find panel needs of the table it searches beyond a Qt table view: the column
// definitions, the view's marks, the selector delegate's test of a text and the model's
// undoable edits.
#pragma once

#include <QList>
#include <QString>

#include "findsearch.h"

class QTableView;

namespace dk::gridedit {
class PropertyManager;
}

namespace dk::gridedit::ui {

class FindTarget {
 public:
  virtual ~FindTarget() = default;

  virtual QTableView* view() = 0;
  // The property columns; the table's column index is the property's index.
  virtual const PropertyManager& properties() = 0;
  // Clears the view's selection and the frames of its marked cells.
  virtual void clearSelectionAndMarks() = 0;
  // Whether the column's cell editor accepts the text.
  virtual bool isValidCellValue(int column, const QString& text) = 0;
  // One undoable edit that sets the cell to text.
  virtual void replaceCell(FindCell cell, const QString& text) = 0;
  // One undoable step over all cells: set to fixedText when it is not empty, else with every
  // occurrence of findText replaced by replaceText. True when the model kept the step (it was
  // neither refused and taken back nor without any change).
  virtual bool replaceAll(const QList<FindCell>& cells, const QString& fixedText,
                          const QString& findText, const QString& replaceText,
                          Qt::CaseSensitivity caseSensitivity) = 0;
};

}  // namespace dk::gridedit::ui
