// The host's user-interface services for the end-to-end run: they hand out the real Qt thread
// host behind a wrapper whose switch state the test scripts.
#pragma once

#include <atomic>

#include "projectwindow/dkproject.h"
#include "qthost/loomhostinterface.h"

namespace dk::gridedit::e2e {

using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IUnknown;

// Forwards every host call to the real Qt thread host, except GetSwitchState, which it answers
// from the state that the test sets.
class ScriptedLoomhost final : public ILoomhost {
 public:
  // The test releases its own reference on the real host right after wrapping it, so this
  // reference keeps the host alive until the destructor runs.
  explicit ScriptedLoomhost(ILoomhost* real) : m_real(real) { m_real->AddRef(); }
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return ++m_refs; }
  std::uint32_t DK_STDCALL Release() override;
  HRESULT DK_STDCALL CreateWidget(WidgetFactory factory, QWidget** out) override {
    return m_real->CreateWidget(factory, out);
  }
  HRESULT DK_STDCALL FindDropTarget(WId window, IQtDropTarget** out) override {
    return m_real->FindDropTarget(window, out);
  }
  HRESULT DK_STDCALL IsQtThread(int* out) override { return m_real->IsQtThread(out); }
  HRESULT DK_STDCALL GetSwitchState(int* out) override;

  void setSwitchState(SwitchState state) { m_state = state; }
  std::uint32_t refs() const { return m_refs; }

 private:
  // The destructor is private, so only Release deletes these objects, and they must be created
  // with new.
  ~ScriptedLoomhost() { m_real->Release(); }
  ILoomhost* m_real;
  // The count starts at one for the creator, who gives it back with Release and does not call
  // AddRef after new.
  std::atomic<std::uint32_t> m_refs{1};
  std::atomic<SwitchState> m_state{NoSwitch};
};

// Gives each reserved method of the interface a stub that returns E_NOTIMPL. The macro is
// undefined after the class.
#define E2E_RESERVED(slot) \
  HRESULT DK_STDCALL Reserved##slot() override { return dk::com::E_NOTIMPL; }

// Holds a reference on the scripted host from construction to destruction, and hands out that host
// from GetLoomhost.
class ScriptedUIServices final : public dk::project::IdkUIServices {
 public:
  explicit ScriptedUIServices(ScriptedLoomhost* loomhost) : m_loomhost(loomhost) {
    m_loomhost->AddRef();
  }
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override { return ++m_refs; }
  std::uint32_t DK_STDCALL Release() override;
  E2E_RESERVED(3) E2E_RESERVED(4) E2E_RESERVED(5) E2E_RESERVED(6) E2E_RESERVED(7)
  E2E_RESERVED(8) E2E_RESERVED(9) E2E_RESERVED(10) E2E_RESERVED(11) E2E_RESERVED(12)
  E2E_RESERVED(13) E2E_RESERVED(14) E2E_RESERVED(15) E2E_RESERVED(16) E2E_RESERVED(17)
  E2E_RESERVED(18) E2E_RESERVED(19) E2E_RESERVED(20) E2E_RESERVED(21) E2E_RESERVED(22)
  E2E_RESERVED(23) E2E_RESERVED(24) E2E_RESERVED(25) E2E_RESERVED(26) E2E_RESERVED(27)
  E2E_RESERVED(28) E2E_RESERVED(29) E2E_RESERVED(30) E2E_RESERVED(31) E2E_RESERVED(32)
  E2E_RESERVED(33)
  HRESULT DK_STDCALL GetLoomhost(ILoomhost** out, IUnknown* requester) override;

  IUnknown* lastRequester() const { return m_requester; }

 private:
  ~ScriptedUIServices() { m_loomhost->Release(); }
  ScriptedLoomhost* m_loomhost;
  std::atomic<std::uint32_t> m_refs{1};
  // Holds the last caller of GetLoomhost, with no reference taken on it.
  std::atomic<IUnknown*> m_requester{nullptr};
};

#undef E2E_RESERVED

}  // namespace dk::gridedit::e2e
