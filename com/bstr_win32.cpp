// BSTR on Windows: the system's own strings, so that the host can free what we hand out.

#include "com/bstr.h"

// The system headers come last: their result-code macros would hide our constants.
#include <windows.h>
#include <oleauto.h>

static_assert(sizeof(OLECHAR) == sizeof(char16_t));

namespace dk::com {

BSTR SysAllocString(const char16_t* text) {
  return reinterpret_cast<BSTR>(::SysAllocString(reinterpret_cast<const OLECHAR*>(text)));
}

BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
  return reinterpret_cast<BSTR>(
      ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text), length));
}

void SysFreeString(BSTR text) { ::SysFreeString(reinterpret_cast<::BSTR>(text)); }

std::uint32_t SysStringLen(BSTR text) { return ::SysStringLen(reinterpret_cast<::BSTR>(text)); }

}  // namespace dk::com
