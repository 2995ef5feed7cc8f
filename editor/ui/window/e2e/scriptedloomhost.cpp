/*
 * Implements reference counting and interface lookup for the two test doubles, plus the calls they
 * answer themselves. The first reports a switch state that the test scripts. The second hands out
 * the scripted Qt thread host and records who asked for it.
 */
#include "scriptedloomhost.h"

namespace dk::gridedit::e2e {

HRESULT ScriptedLoomhost::QueryInterface(const IID& iid, void** out) {
  if (!out) return dk::com::E_POINTER;
  if (iid == dk::com::IID_IUnknown || iid == IID_ILoomhost) {
    *out = static_cast<ILoomhost*>(this);
    // Only IUnknown and the object's own interface are answered, and the caller receives an added
    // reference.
    AddRef();
    return dk::com::S_OK;
  }
  *out = nullptr;
  return dk::com::E_NOINTERFACE;
}

std::uint32_t ScriptedLoomhost::Release() {
  // The atomic pre-decrement lets only one caller see zero, and that caller deletes the object.
  const std::uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT ScriptedLoomhost::GetSwitchState(int* out) {
  if (!out) return dk::com::E_POINTER;
  *out = m_state;
  return dk::com::S_OK;
}

HRESULT ScriptedUIServices::QueryInterface(const IID& iid, void** out) {
  if (!out) return dk::com::E_POINTER;
  if (iid == dk::com::IID_IUnknown || iid == dk::project::IID_IdkUIServices) {
    *out = static_cast<dk::project::IdkUIServices*>(this);
    AddRef();
    return dk::com::S_OK;
  }
  *out = nullptr;
  return dk::com::E_NOINTERFACE;
}

std::uint32_t ScriptedUIServices::Release() {
  const std::uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT ScriptedUIServices::GetLoomhost(ILoomhost** out, IUnknown* requester) {
  if (!out) return dk::com::E_POINTER;
  // The requester is recorded without taking a reference on it. The caller receives its own
  // reference on the host and must release it.
  m_requester = requester;
  *out = m_loomhost;
  m_loomhost->AddRef();
  return dk::com::S_OK;
}

}  // namespace dk::gridedit::e2e
