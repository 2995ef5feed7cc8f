// CKVCStr: the lent buffer's answers.
#include "login/kvcstr.h"

namespace kv::dkhbq::login {

// Answers no interface for any IID, and clears *out when out is given, so a caller never keeps a
// stale pointer.
dk::com::HRESULT CKVCStr::QueryInterface(const dk::com::IID&, void** out) {
  if (out) *out = nullptr;
  return dk::com::E_FAIL;
}

dk::com::HRESULT CKVCStr::SetLength(std::int32_t position) {
  // Capacity is length + 1, so with length 5 positions 0 to 5 pass. A position of 6 or any
  // negative one fails and leaves the buffer as it was.
  if (position < 0 || static_cast<std::uint32_t>(position) >= capacity_) return dk::com::E_FAIL;
  length_ = static_cast<std::uint32_t>(position);
  buffer_[length_] = '\0';
  return dk::com::S_OK;
}

}  // namespace kv::dkhbq::login
