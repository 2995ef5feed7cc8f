/*
 * A COM site for the window tests that answers the explorer's site interface itself and hands
 * service queries either to a user-interface services object set on it or to the service provider
 * of the wrapped site.
 */
#include "explorersite.h"

namespace dk::gridedit::ui::testing {

// The query's result is not checked: if the wrapped object has no service provider, m_services
// stays null and every QueryService that is not diverted returns E_FAIL.
ExplorerSite::ExplorerSite(dk::com::IUnknown* services) {
  services->QueryInterface(dk::project::IID_IdkServiceProvider, m_services.ReceiveVoid());
}

dk::com::HRESULT ExplorerSite::QueryInterface(const dk::com::IID& iid, void** out) {
  if (!out) return dk::com::E_POINTER;
  if (iid == dk::com::IID_IUnknown || iid == pz::IID_IpzSite) {
    *out = static_cast<pz::IpzSite*>(this);
  } else if (iid == dk::project::IID_IdkServiceProvider) {
    *out = static_cast<dk::project::IdkServiceProvider*>(this);
  } else {
    *out = nullptr;
    return dk::com::E_NOINTERFACE;
  }
  AddRef();
  return dk::com::S_OK;
}

std::uint32_t ExplorerSite::Release() {
  const std::uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

dk::com::HRESULT ExplorerSite::QueryService(const dk::com::GUID* service,
                                            const dk::com::IID* iid, void** out) {
  // Only the user-interface services id is diverted, and a null iid asks the set object for
  // IUnknown; any other service, or none set, goes to the wrapped site.
  if (m_ui && service && *service == dk::project::IID_IdkUIServices) {
    return m_ui->QueryInterface(iid ? *iid : dk::com::IID_IUnknown, out);
  }
  return m_services ? m_services->QueryService(service, iid, out) : dk::com::E_FAIL;
}

}  // namespace dk::gridedit::ui::testing
