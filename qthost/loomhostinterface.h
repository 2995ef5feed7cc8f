// The Qt GUI thread host's interfaces: ILoomhost, which it hands out, and ILoomhostClient and
// IQtDropTarget, which the host implements. They live at global scope under these exact names:
// a host built apart declares them too, and the cross cast from a widget to IQtDropTarget
// matches the two binaries' types by name. This header needs no Qt headers: code without Qt
// (the editor core, the stand-in project window) holds and calls ILoomhost through it, and
// qthost/loomhost.h adds Qt's own declarations of the widget types.
#pragma once

#include <cstdint>
#include <type_traits>

class QWidget;
// Qt's window id, quintptr: the unsigned integer of a pointer's size, spelled as Qt spells it
// so that this declaration and Qt's own name one type.
using WId = std::conditional_t<sizeof(void*) == 8, unsigned long long, unsigned int>;

#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"

// Which user-interface thread activation is moving to.
enum SwitchState : std::int32_t {
  NoSwitch = 0,
  SwitchToQt = 1,
  SwitchToLoaderUI = 2,
};
static_assert(sizeof(SwitchState) == 4);

// Makes one widget on the Qt GUI thread; null when it made none.
using WidgetFactory = QWidget* (*)();

inline constexpr dk::com::IID IID_ILoomhost =
    dk::com::MakeGuid("{9CD0C748-C808-4D04-B434-4D08DBC2952B}");

struct ILoomhostClient;
struct IQtDropTarget;

struct ILoomhost : dk::com::IUnknown {
  // Runs factory on the Qt GUI thread while the caller serves its own events; *out gets the
  // widget (null when none was made).
  virtual dk::com::HRESULT DK_STDCALL CreateWidget(WidgetFactory factory, QWidget** out) = 0;
  // The nearest drop target on the parent chain of the Qt widget that owns window.
  virtual dk::com::HRESULT DK_STDCALL FindDropTarget(WId window, IQtDropTarget** out) = 0;
  // *out = 1 on the Qt GUI thread, else 0.
  virtual dk::com::HRESULT DK_STDCALL IsQtThread(int* out) = 0;
  // *out = the current SwitchState.
  virtual dk::com::HRESULT DK_STDCALL GetSwitchState(int* out) = 0;
};

// The host's object that is told of each widget made.
struct ILoomhostClient : dk::com::IUnknown {
  virtual dk::com::HRESULT DK_STDCALL WidgetCreated(WId window) = 0;
};

// Implemented by host widget classes beside QWidget; Loomhost only finds it and adds a reference.
struct IQtDropTarget : dk::com::IUnknown {};

extern "C" {
// Hands out the process's one ILoomhost with a reference for the caller; the first call makes it
// with client (which may be null) and starts the Qt GUI thread. E_FAIL when out is null.
dk::com::HRESULT DK_STDCALL GetLoomhost(ILoomhost** out, ILoomhostClient* client);
// Records that activation is moving to the thread threadId (0: the switch is over).
void SwitchingThreads(std::uint32_t threadId);
}
