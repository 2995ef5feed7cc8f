// The project window's interfaces as Gridedit's provider meets them: the project it attaches
// and observes, the provider and observer interfaces it implements, the host's service
// provider and project services through which a selected moniker becomes a project item, and
// the host object of an item UI's bound item.
//
// Where the host's contract leaves a shape open, this file fixes it:
// - IdkProject: slot 3 AddItemObserver (observer, 0, 0, cookie out), slot 4
//   RemoveItemObserver (cookie).
// - IdkProjectItemObserver: slot 3 ItemsChanged with the three (count, array) pairs.
// - IdkServiceProvider: slot 3 QueryService (service id, interface id, out).
// - IdkProjectServices: slot 3 ItemFromMoniker (moniker by value, item out).
// - The item host object {E3E4CC3C-5963-4201-B16A-16D27FB2882D}: slots 3 to 5 have no meaning
//   for plug-ins; slot 6 writes the bound project item (counted IUnknown, or null).
#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "provider/records.h"

namespace dk::gridedit {

using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IUnknown;
using dk::com::MakeGuid;

inline constexpr IID IID_IdkProject = MakeGuid("{5B0E3E61-6E4A-4C39-A3F4-1D5C2B7A9E10}");
inline constexpr IID IID_IdkProjectProvider = MakeGuid("{FFFC77CD-2FF7-4D90-8FC9-5625E2914070}");
inline constexpr IID IID_IdkProjectItemObserver =
    MakeGuid("{C035F9DF-7090-4707-B34A-620C93DC3941}");
inline constexpr IID IID_IdkServiceProvider = MakeGuid("{132C798C-C2A7-4845-BB55-CE3A764C141E}");
inline constexpr IID IID_IdkProjectServices = MakeGuid("{6D596886-022C-4D3A-A995-F9C7E9D8468D}");
inline constexpr IID IID_IdkItemHostObject = MakeGuid("{E3E4CC3C-5963-4201-B16A-16D27FB2882D}");

struct IdkProjectItemObserver : IUnknown {
  virtual HRESULT DK_STDCALL ItemsChanged(std::uint32_t itemCount, IUnknown** items,
                                          std::uint32_t deletedCount, IUnknown** deleted,
                                          std::uint32_t changeCount, IUnknown** changes) = 0;
};

struct IdkProject : IUnknown {
  virtual HRESULT DK_STDCALL AddItemObserver(IdkProjectItemObserver* observer, std::uint32_t,
                                             std::uint32_t, std::uint32_t* cookie) = 0;
  virtual HRESULT DK_STDCALL RemoveItemObserver(std::uint32_t cookie) = 0;
};

struct IdkProjectProvider : IUnknown {
  virtual HRESULT DK_STDCALL AttachProject(IdkProject* project) = 0;
  virtual HRESULT DK_STDCALL AttachProject2(IdkProject* project) = 0;
  virtual HRESULT DK_STDCALL ProjectProvider5(std::uint32_t) = 0;
  virtual HRESULT DK_STDCALL DetachProject(IdkProject* project) = 0;
  virtual HRESULT DK_STDCALL ProjectProvider7(std::uint32_t) = 0;
  virtual HRESULT DK_STDCALL ProjectProvider8(std::uint32_t, std::uint32_t) = 0;
};

struct IdkServiceProvider : IUnknown {
  virtual HRESULT DK_STDCALL QueryService(const IID& service, const IID& iid, void** out) = 0;
};

struct IdkProjectServices : IUnknown {
  virtual HRESULT DK_STDCALL ItemFromMoniker(pz::CKVIM moniker, IUnknown** item) = 0;
};

struct IdkItemHostObject : IUnknown {
  virtual HRESULT DK_STDCALL HostObject3() = 0;
  virtual HRESULT DK_STDCALL HostObject4() = 0;
  virtual HRESULT DK_STDCALL HostObject5() = 0;
  virtual HRESULT DK_STDCALL GetProjectItem(IUnknown** item) = 0;
};

}  // namespace dk::gridedit
