#include "editorwindow.h"

#include "mainwindow.h"
#include "projectwindow/dkproject.h"
#include "provider/interfaces.h"
#include "qtuiplatform.h"
#include "uiplatform.h"

namespace dk::gridedit::ui {

using dk::com::CkvComPtr;
using dk::com::IUnknown;

QWidget* createMainWindow() {
  // Runs on the Qt thread, where the application object exists: the core's toolkit seam is
  // Qt's from here on.
  InstallQtUiPlatform();
  return new MainWindow;
}

bool acquireLoomhost(ILoomhost** out, pz::IpzProvider3* provider, IUnknown* requester) {
  if (!out) return false;
  if (*out) (*out)->Release();
  *out = nullptr;
  if (!provider) return false;
  CkvComPtr<IUnknown> site;
  if (provider->GetSite(site.Receive()) < 0 || !site) return false;
  CkvComPtr<dk::project::IdkServiceProvider> services;
  if (site->QueryInterface(dk::project::IID_IdkServiceProvider, services.ReceiveVoid()) < 0 ||
      !services) {
    return false;
  }
  CkvComPtr<dk::project::IdkUIServices> ui;
  if (services->QueryService(&dk::project::IID_IdkUIServices, &dk::project::IID_IdkUIServices,
                             ui.ReceiveVoid()) < 0 ||
      !ui) {
    return false;
  }
  if (ui->GetLoomhost(out, requester) == dk::com::S_OK) return true;
  // A failing call hands out nothing, whatever it wrote.
  *out = nullptr;
  return false;
}

QWidget* getOrCreateEditorWindow(pz::IpzProvider3* provider, IUnknown* requester,
                                 WindowGate& gate) {
  CkvComPtr<ILoomhost> loomhost;
  if (!acquireLoomhost(loomhost.Receive(), provider, requester)) return nullptr;
  if (gate.isBusy()) return nullptr;
  if (!UiCheck(gate.hasProperties(), "nProps > 0")) return nullptr;
  QWidget* window = nullptr;
  loomhost->CreateWidget(&createMainWindow, &window);
  // Each window gives its reference back when it goes; no window, no reference.
  if (window) gate.setLoomhost(loomhost.get());
  return window;
}

}  // namespace dk::gridedit::ui
