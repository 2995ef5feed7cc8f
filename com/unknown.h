// IUnknown, the root of every COM interface, and a counted interface pointer.
// DK_STDCALL is the COM calling convention: stdcall on 32-bit Windows, the default elsewhere.
#pragma once

#include <cstdint>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"

namespace dk::com {

struct IUnknown {
  virtual HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) = 0;
  virtual std::uint32_t DK_STDCALL AddRef() = 0;
  virtual std::uint32_t DK_STDCALL Release() = 0;
};

// Holds one reference to an interface and releases it when it goes.
template <typename I>
class CkvComPtr {
 public:
  CkvComPtr() = default;
  CkvComPtr(I* p) : p_(p) {  // NOLINT: counted copy of a raw pointer, as COM smart pointers do
    if (p_) p_->AddRef();
  }
  CkvComPtr(const CkvComPtr& other) : CkvComPtr(other.p_) {}
  CkvComPtr(CkvComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  CkvComPtr& operator=(CkvComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~CkvComPtr() {
    if (p_) p_->Release();
  }

  // Takes over a reference the caller already holds.
  static CkvComPtr Adopt(I* p) {
    CkvComPtr result;
    result.p_ = p;
    return result;
  }
  // Gives up the reference without releasing it.
  I* Detach() { return std::exchange(p_, nullptr); }
  // Releases the held reference and answers the slot for an out argument.
  I** Receive() {
    *this = CkvComPtr();
    return &p_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

}  // namespace dk::com
