// The message box on a thread of its own; without a window system the box is written to the
// standard error stream and answers OK.
#include <cstdio>
#include <thread>

#include "exceptions/report.h"

namespace kv::hbq::exception {

std::int32_t ShowMessageBoxOnThread(void* owner, const char* text, const char* caption,
                                    std::uint32_t style) {
  std::int32_t result = 0;
  std::thread box([&] { result = detail::CallMessageBox(owner, text, caption, style); });
  box.join();
  return result;
}

namespace detail {

std::int32_t SystemMessageBox(void*, const char* text, const char* caption, std::uint32_t) {
  constexpr std::int32_t kIdOk = 1;
  std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  return kIdOk;
}

}  // namespace detail
}  // namespace kv::hbq::exception
