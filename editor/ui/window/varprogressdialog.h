// The modal progress dialog of the editor's long table operations: shown at once, without a
// cancel button, moving its bar at most 50 times, while the table it works on does not repaint.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <cstdint>

namespace dk::gridedit::ui {

class VarProgressDialog : public QProgressDialog {
 public:
  // maximum: the number of steps the operation will take; frozen: the widget that does not
  // repaint while the dialog exists (may be null).
  VarProgressDialog(std::int32_t maximum, QWidget* frozen);
  ~VarProgressDialog() override;

  // One step of the operation; the bar follows each time count × 50 / total passes a further
  // whole number. A total of 0 or less moves nothing.
  virtual void step();

  std::int32_t stepsTaken() const { return m_count; }
  std::int32_t moves() const { return m_shown; }

 private:
  std::int32_t m_count = 0;
  std::int32_t m_shown = 0;
  std::int32_t m_total;
  QPointer<QWidget> m_frozenWidget;
};

}  // namespace dk::gridedit::ui
