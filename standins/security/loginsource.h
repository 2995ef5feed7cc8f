// The host's login source, the object of class 9 that the host's CreateDKClassInstance makes,
// and IKVStr, the text buffer that a caller lends it. The stand-in engine implements the
// source and Tagbind calls it; this header is the one definition of both interfaces.
//
// Positions of the operations, chosen here: both begin with IUnknown's three, then
//   ILoginSource: 4 GetLoginLength, 5 GetLoginText, 6 RegisterLoginChange,
//                 7 UnregisterLoginChange
//   IKVStr:       4 Buffer, 5 Length, 6 Data, 7 SetLength
// A lent IKVStr lives on the caller's side for the length of the call: its QueryInterface
// answers E_FAIL and its AddRef and Release do nothing.
#pragma once

#include <cstdint>

#include "com/unknown.h"

namespace kv::hbq::dk::host {

using ::dk::com::HRESULT;

inline constexpr std::int32_t kLoginSourceClass = 9;

struct IKVStr : ::dk::com::IUnknown {
  // The buffer, whose capacity is the length it was lent with plus 1.
  virtual char* DK_STDCALL Buffer() = 0;
  virtual std::uint32_t DK_STDCALL Length() = 0;
  virtual char* DK_STDCALL Data() = 0;
  // A position from 0 to capacity - 1 becomes the length and gets a NUL; else E_FAIL.
  virtual HRESULT DK_STDCALL SetLength(std::int32_t position) = 0;
};

// Called by the host on its own thread when the login changes; answers 0. Its arguments are
// the source and the cookie of the registration.
using LoginChangeCallback = std::int32_t (*)(void* source, std::uint32_t cookie);

struct ILoginSource : ::dk::com::IUnknown {
  // The current login text's length in bytes; 0 on success.
  virtual HRESULT DK_STDCALL GetLoginLength(std::uint32_t* length) = 0;
  // Writes the login text into the buffer (at most its capacity - 1 bytes) and sets the
  // buffer's length to what it wrote; 0 on success.
  virtual HRESULT DK_STDCALL GetLoginText(IKVStr* text) = 0;
  virtual HRESULT DK_STDCALL RegisterLoginChange(LoginChangeCallback callback,
                                                 std::uint32_t* cookie) = 0;
  virtual HRESULT DK_STDCALL UnregisterLoginChange(std::uint32_t cookie) = 0;
};

}  // namespace kv::hbq::dk::host
