// The site the explorer gives a provider in the window tests: the explorer's site interface,
// with a host's service provider behind it.
#pragma once

#include <atomic>
#include <cstdint>

#include "com/unknown.h"
#include "explorer/pzhost.h"
#include "projectwindow/dkproject.h"

namespace dk::gridedit::ui::testing {

// The site the explorer gives a provider: the explorer's site interface, and the host's service
// provider of another site (the stand-in project window's) behind it.
class ExplorerSite final : public pz::IpzSite, public dk::project::IdkServiceProvider {
 public:
  explicit ExplorerSite(dk::com::IUnknown* services);
  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return ++m_refs; }
  std::uint32_t DK_STDCALL Release() override;
  dk::com::HRESULT DK_STDCALL QueryService(const dk::com::GUID* service, const dk::com::IID* iid,
                                           void** out) override;
  // Answers these user-interface services instead of the other site's (null: the other's).
  void setUIServices(dk::project::IdkUIServices* services) { m_ui = services; }

 private:
  ~ExplorerSite() = default;
  std::atomic<std::uint32_t> m_refs{1};
  dk::com::CkvComPtr<dk::project::IdkServiceProvider> m_services;
  dk::com::CkvComPtr<dk::project::IdkUIServices> m_ui;
};

}  // namespace dk::gridedit::ui::testing
