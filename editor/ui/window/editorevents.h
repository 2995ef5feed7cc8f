// The events that reach an editor window: its own start, a help request, and the variables of
// project items to add. All have the editor's one event type (1000) and are told apart by class.
#pragma once

#include <QEvent>
#include <vector>

#include "com/unknown.h"
#include "projectwindow/dkproject.h"
#include "gridedit/editorseam.h"

namespace dk::gridedit::ui {

class InitEvent : public QEvent {
 public:
  InitEvent() : QEvent(QEvent::User) {}
};

class HelpEvent : public QEvent {
 public:
  HelpEvent() : QEvent(QEvent::User) {}
};

// The items of an editor request, one reference each. The window takes the items one by one;
// whatever the event still holds when it goes (also when it is dropped with a window that never
// handled it) is released then, the request's ready flag is set, and the reference on the flag's
// owner is given back last, since the owner holds the flag.
class AddVariablesEvent : public QEvent {
 public:
  // Takes over the items' references; adds one on owner (may be null).
  AddVariablesEvent(std::vector<dk::project::IdkProjectItem*> items, ReadyFlag* done,
                    dk::com::IUnknown* owner);
  ~AddVariablesEvent() override;
  AddVariablesEvent(const AddVariablesEvent&) = delete;
  AddVariablesEvent& operator=(const AddVariablesEvent&) = delete;

  const std::vector<dk::project::IdkProjectItem*>& items() const { return m_items; }
  // Gives up the item at index (the caller now owns its reference).
  dk::project::IdkProjectItem* takeItem(std::size_t index);

 private:
  ReadyFlag* m_done;
  std::vector<dk::project::IdkProjectItem*> m_items;
  dk::com::IUnknown* m_owner;
};

}  // namespace dk::gridedit::ui
