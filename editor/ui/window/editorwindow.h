// How a host command gets an editor window: the Qt thread host asked of the host's
// user-interface services through the provider's site, and a new main window built on the Qt
// thread, unless the editor is busy.
#pragma once

#include "com/unknown.h"
#include "qthost/loomhostinterface.h"

class QWidget;

namespace pz {
struct IpzProvider3;
}

namespace dk::gridedit::ui {

// What making a window asks of the rest of the editor.
class WindowGate {
 public:
  virtual ~WindowGate() = default;
  // Deferred events pending or carried out, or a thread switch under way.
  virtual bool isBusy() = 0;
  // The column definitions, loaded here on the host's thread before the Qt thread reads them.
  virtual bool hasProperties() = 0;
  // Keeps the Qt thread host for the new window (one reference per window).
  virtual void setLoomhost(ILoomhost* loomhost) = 0;
};

// The factory run on the Qt thread: a new, still empty main window.
QWidget* createMainWindow();

// Releases and clears *out, then asks the provider's site (slot 22 of IpzProvider3) for the
// host's service provider, that for the user-interface services, and those (slot 34) for the Qt
// thread host on behalf of requester. True only when the host answers exactly S_OK. Every
// interface taken on the way is released.
bool acquireLoomhost(ILoomhost** out, pz::IpzProvider3* provider, dk::com::IUnknown* requester);

// A new editor window for a host command, or null when no Qt thread host can be had, the
// editor is busy or there are no columns to show.
QWidget* getOrCreateEditorWindow(pz::IpzProvider3* provider, dk::com::IUnknown* requester,
                                 WindowGate& gate);

}  // namespace dk::gridedit::ui
