// CKVCStr: a text buffer that Tagbind lends the host for one call; the host writes into it and
// may shorten it.
#pragma once

#include <cstdint>

#include "loginsource.h"

namespace kv::dkhbq::login {

class CKVCStr : public kv::hbq::dk::host::IKVStr {
 public:
  // buffer holds length + 1 bytes; the caller keeps it alive while the host may use it.
  CKVCStr(char* buffer, std::uint32_t length)
      : buffer_(buffer), data_(buffer), length_(length), capacity_(length + 1) {}
  CKVCStr(const CKVCStr&) = delete;
  CKVCStr& operator=(const CKVCStr&) = delete;

  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void**) override;
  std::uint32_t DK_STDCALL AddRef() override { return 0; }
  std::uint32_t DK_STDCALL Release() override { return 0; }
  char* DK_STDCALL Buffer() override { return buffer_; }
  std::uint32_t DK_STDCALL Length() override { return length_; }
  char* DK_STDCALL Data() override { return data_; }
  dk::com::HRESULT DK_STDCALL SetLength(std::int32_t position) override;

  virtual ~CKVCStr() = default;

 private:
  char* buffer_;
  char* data_;
  std::uint32_t length_;
  std::uint32_t capacity_;
};

}  // namespace kv::dkhbq::login
