// Resolving selections and bound objects to project items.
#include "gridedit/hostitems.h"

#include "provider/moniker.h"

namespace dk::gridedit {

using dk::com::CkvComPtr;
using pz::E_FAIL;
using pz::E_INVALIDARG;
using pz::S_OK;

HRESULT GetProjectServices(IUnknown* site, IdkProjectServices** out) {
  *out = nullptr;
  if (!site) return E_FAIL;
  CkvComPtr<IdkServiceProvider> services;
  if (site->QueryInterface(IID_IdkServiceProvider, services.ReceiveVoid()) < 0 || !services) {
    return E_FAIL;
  }
  CkvComPtr<IdkProjectServices> project;
  if (services->QueryService(IID_IdkProjectServices, IID_IdkProjectServices,
                             project.ReceiveVoid()) != S_OK ||
      !project) {
    return E_FAIL;
  }
  *out = project.Detach();
  return S_OK;
}

HRESULT ItemFromMoniker(IUnknown** out, pz::IpzProvider3* provider, const pz::CKVIM& moniker) {
  if (!out || *out || !provider) return E_INVALIDARG;
  CkvComPtr<IUnknown> site;
  provider->GetSite(site.Receive());
  if (!site) return E_INVALIDARG;
  CkvComPtr<IdkProjectServices> services;
  if (GetProjectServices(site.get(), services.Receive()) != S_OK) return E_FAIL;
  return services->ItemFromMoniker(moniker, out);
}

std::vector<IUnknown*> ItemsOfSelection(pz::IpzProvider3* provider, pz::IEnumKVIM* selection) {
  std::vector<IUnknown*> items;
  selection->Reset();
  for (;;) {
    pz::ScopedMoniker moniker;
    std::uint32_t fetched = 0;
    if (selection->Next(1, moniker.get(), &fetched) != S_OK || fetched != 1) break;
    IUnknown* item = nullptr;
    if (ItemFromMoniker(&item, provider, *moniker) == S_OK && item) {
      try {
        items.push_back(item);
      } catch (...) {
        item->Release();
        ReleaseAll(items);
        throw;
      }
    }
  }
  return items;
}

CkvComPtr<IUnknown> ProjectItemOf(IUnknown* bound) {
  if (!bound) return {};
  CkvComPtr<IdkItemHostObject> host;
  if (bound->QueryInterface(IID_IdkItemHostObject, host.ReceiveVoid()) < 0 || !host) return {};
  CkvComPtr<IUnknown> item;
  host->GetProjectItem(item.Receive());
  return item;
}

void ReleaseAll(std::vector<IUnknown*>& items) {
  for (IUnknown* item : items) {
    if (item) item->Release();
  }
  items.clear();
}

}  // namespace dk::gridedit
