#include "varprogressdialog.h"

#include <QCoreApplication>

namespace dk::gridedit::ui {

VarProgressDialog::VarProgressDialog(std::int32_t maximum, QWidget* frozen)
    : QProgressDialog(QCoreApplication::translate("VarProgressDialog", "Updating Table..."), QString(), 0, maximum, nullptr),
      m_total(maximum),
      m_frozenWidget(frozen) {
  setWindowModality(Qt::ApplicationModal);
  setMinimumDuration(0);
  setCancelButton(nullptr);
  // The bar stays full at the end; the dialog goes when its operation destroys it.
  setAutoReset(false);
  setAutoClose(false);
  if (m_frozenWidget) m_frozenWidget->setUpdatesEnabled(false);
}

VarProgressDialog::~VarProgressDialog() {
  if (m_frozenWidget) m_frozenWidget->setUpdatesEnabled(true);
}

void VarProgressDialog::step() {
  ++m_count;
  // Steps beyond the total would move the bar past its 50 moves.
  if (m_total <= 0 || m_count > m_total) return;
  // 64 bits: count × 50 passes 2^31 from about 43 million steps.
  const std::int64_t reached = static_cast<std::int64_t>(m_count) * 50 / m_total;
  if (reached > m_shown) {
    setValue(m_count);
    ++m_shown;
  }
}

}  // namespace dk::gridedit::ui
