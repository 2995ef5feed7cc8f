// Resolving selections and bound objects to project items.
#include "gridedit/hostitems.h"

#include "provider/moniker.h"

namespace dk::gridedit {

using dk::com::CkvComPtr;
using dk::project::IdkItemHostObject;
using dk::project::IdkServiceProvider;
using pz::E_FAIL;
using pz::E_INVALIDARG;
using pz::S_OK;

// out is nulled before any check, so every E_FAIL return leaves the caller holding null rather
// than a stale pointer.
HRESULT GetProjectServices(IUnknown* site, IdkProjectServices** out) {
  *out = nullptr;
  if (!site) return E_FAIL;
  CkvComPtr<IdkServiceProvider> services;
  // A negative HRESULT is failure; a success code that still leaves services null is also turned
  // into E_FAIL.
  if (site->QueryInterface(dk::project::IID_IdkServiceProvider, services.ReceiveVoid()) < 0 ||
      !services) {
    return E_FAIL;
  }
  CkvComPtr<IdkProjectServices> project;
  // Only an exact S_OK is accepted, so S_FALSE or any other success code also ends in E_FAIL.
  if (services->QueryService(&dk::project::IID_IdkProjectServices,
                             &dk::project::IID_IdkProjectServices, project.ReceiveVoid()) != S_OK ||
      !project) {
    return E_FAIL;
  }
  *out = project.Detach();
  return S_OK;
}

HRESULT ItemFromMoniker(IdkProjectItem** out, pz::IpzProvider3* provider,
                        const pz::CKVIM& moniker) {
  // A non-null *out is refused, so an existing reference held there is never overwritten or
  // leaked.
  if (!out || *out || !provider) return E_INVALIDARG;
  CkvComPtr<IUnknown> site;
  provider->GetSite(site.Receive());
  // GetSite's own result is not checked; a null site covers both failure and a provider not yet
  // initialized.
  if (!site) return E_INVALIDARG;
  CkvComPtr<IdkProjectServices> services;
  if (GetProjectServices(site.get(), services.Receive()) != S_OK) return E_FAIL;
  // The host's answer is passed through as it is, e.g. E_FAIL for a number it cannot resolve.
  return services->ItemFromMoniker(moniker, out);
}

std::vector<IdkProjectItem*> ItemsOfSelection(pz::IpzProvider3* provider,
                                              pz::IEnumKVIM* selection) {
  // References stay in smart pointers while the loop can still throw, so a failing push_back
  // releases those already gathered.
  std::vector<CkvComPtr<IdkProjectItem>> held;
  // Reset makes the read start at the first moniker whatever the enumerator's earlier position.
  selection->Reset();
  for (;;) {
    pz::ScopedMoniker moniker;
    std::uint32_t fetched = 0;
    if (selection->Next(1, moniker.get(), &fetched) != S_OK || fetched != 1) break;
    IdkProjectItem* item = nullptr;
    // Monikers that fail to resolve are skipped, so the result can be shorter than the selection.
    if (ItemFromMoniker(&item, provider, *moniker) == S_OK && item) {
      held.push_back(CkvComPtr<IdkProjectItem>::Adopt(item));
    }
  }
  std::vector<IdkProjectItem*> items;
  // With capacity reserved, push_back cannot reallocate or throw between Detach calls, so no
  // detached reference is lost.
  items.reserve(held.size());
  for (CkvComPtr<IdkProjectItem>& item : held) items.push_back(item.Detach());
  return items;
}

CkvComPtr<IdkProjectItem> ProjectItemOf(IUnknown* bound) {
  if (!bound) return {};
  CkvComPtr<IdkItemHostObject> host;
  if (bound->QueryInterface(dk::project::IID_IdkItemHostObject, host.ReceiveVoid()) < 0 ||
      !host) {
    return {};
  }
  CkvComPtr<IdkProjectItem> item;
  // GetProjectItem's result is ignored; item stays null if the host object writes nothing.
  host->GetProjectItem(item.Receive());
  return item;
}

}  // namespace dk::gridedit
