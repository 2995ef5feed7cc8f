// The COM base types as the provider framework spells them.
#pragma once

#include "com/bstr.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"

namespace pz {

using dk::com::BSTR;
using dk::com::CkvComPtr;
using dk::com::CLSID;
using dk::com::E_FAIL;
using dk::com::E_INVALIDARG;
using dk::com::E_NOINTERFACE;
using dk::com::E_NOTIMPL;
using dk::com::E_OUTOFMEMORY;
using dk::com::E_POINTER;
using dk::com::E_UNEXPECTED;
using dk::com::GUID;
using dk::com::GUID_NULL;
using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IID_IUnknown;
using dk::com::IsNullGuid;
using dk::com::IUnknown;
using dk::com::MakeGuid;
using dk::com::S_FALSE;
using dk::com::S_OK;

// An icon handle of the host's window system; natively always null.
using HICON = void*;

}  // namespace pz
