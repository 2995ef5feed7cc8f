// Project items from what the explorer hands the provider: a selection's monikers resolved
// through the host's project services, and the project item of an item UI's bound object.
#pragma once

#include <vector>

#include "projectwindow/dkproject.h"
#include "provider/interfaces.h"

namespace dk::gridedit {

using dk::com::HRESULT;
using dk::com::IUnknown;
using dk::project::IdkProjectItem;
using dk::project::IdkProjectServices;

// The project services reached from a host site: its IdkServiceProvider asked for
// IdkProjectServices (one id as service and interface). S_OK, or E_FAIL for every failure.
HRESULT GetProjectServices(IUnknown* site, IdkProjectServices** out);

// The project item a moniker names, through the provider's site. out must be given and hold
// null (else E_INVALIDARG), as must the provider's site; otherwise the answer of the host's
// ItemFromMoniker, or E_FAIL without project services.
HRESULT ItemFromMoniker(IdkProjectItem** out, pz::IpzProvider3* provider,
                        const pz::CKVIM& moniker);

// The project items of a selection, one reference each, in selection order; monikers that do
// not resolve are left out. The selection is read from its start until Next fails.
std::vector<IdkProjectItem*> ItemsOfSelection(pz::IpzProvider3* provider,
                                              pz::IEnumKVIM* selection);

// The project item that the bound object's host object gives (counted), or null when there
// is no bound object or it does not answer the host-object interface.
dk::com::CkvComPtr<IdkProjectItem> ProjectItemOf(IUnknown* bound);

}  // namespace dk::gridedit
