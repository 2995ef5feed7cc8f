// The message box on a thread of its own, started through the C run time.
#include <windows.h>
#include <process.h>

#include "exceptions/report.h"

namespace kv::hbq::exception {
namespace {

// The request lives on ShowMessageBoxOnThread's stack; that function waits for the thread to end
// before it returns, so the pointers stay valid while the box uses them.
struct BoxRequest {
  void* owner;
  const char* text;
  const char* caption;
  std::uint32_t style;
};

unsigned __stdcall BoxThread(void* argument) {
  const BoxRequest* request = static_cast<const BoxRequest*>(argument);
  return static_cast<unsigned>(
      detail::CallMessageBox(request->owner, request->text, request->caption, request->style));
}

}  // namespace

std::int32_t ShowMessageBoxOnThread(void* owner, const char* text, const char* caption,
                                    std::uint32_t style) {
  BoxRequest request{owner, text, caption, style};
  // If the thread cannot be started, the function answers 0 and nothing is shown.
  uintptr_t thread = _beginthreadex(nullptr, 0, &BoxThread, &request, 0, nullptr);
  if (thread == 0) return 0;
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  DWORD result = 0;
  // The box's result comes back as the thread's exit code, converted to unsigned in BoxThread and
  // back to std::int32_t here.
  GetExitCodeThread(handle, &result);
  CloseHandle(handle);
  return static_cast<std::int32_t>(result);
}

namespace detail {

std::int32_t SystemMessageBox(void* owner, const char* text, const char* caption,
                              std::uint32_t style) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, style);
}

}  // namespace detail
}  // namespace kv::hbq::exception
