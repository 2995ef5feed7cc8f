/*
 * Carries project items into an editor window and settles their references when the event is
 * destroyed. Items not yet taken are released, the ready flag is set, and the owner's reference
 * goes last.
 */
#include "editorevents.h"

#include <utility>

namespace dk::gridedit::ui {

AddVariablesEvent::AddVariablesEvent(std::vector<dk::project::IdkProjectItem*> items, ReadyFlag* done,
                                     dk::com::IUnknown* owner)
    : QEvent(QEvent::User), m_done(done), m_items(std::move(items)), m_owner(owner) {
  if (m_owner) m_owner->AddRef();
}

AddVariablesEvent::~AddVariablesEvent() {
  for (dk::project::IdkProjectItem* item : m_items) {
    if (item) item->Release();
  }
  // The flag is set only after the items are released.
  if (m_done) m_done->store(true);
  if (m_owner) m_owner->Release();
}

dk::project::IdkProjectItem* AddVariablesEvent::takeItem(std::size_t index) {
  // The slot is set to null so the destructor skips that item. The index is not range-checked.
  return std::exchange(m_items[index], nullptr);
}

}  // namespace dk::gridedit::ui
