// Reports of unexpected exceptions: the formatted report, the diagnostic message box behind
// the registry switch "ShowReleaseAsserts", and the box shown on a thread of its own.
#pragma once

#include <cstdint>
#include <exception>

#include "exceptions/exception.h"

namespace kv::hbq::exception {

// E_FAIL: what an unexpected standard exception answers.
inline constexpr std::int32_t kStdFailure = static_cast<std::int32_t>(0x80004005);

// Reports a foundation exception caught at file and line; answers its code.
std::int32_t ReportUnexpectedException(const Exception& caught, const char* file,
                                       std::uint32_t line);
// Reports a standard exception caught at file and line; answers kStdFailure.
std::int32_t ReportUnexpectedStdException(const std::exception& caught, const char* file,
                                          std::uint32_t line);

// Shows message with the executable's path, file and line in the box "Unexpected Program
// Condition!" when the switch is on; waits until the box is closed.
void ShowReleaseAssert(const char* message, const char* file, std::int32_t line);

// Shows a message box on a new thread and waits for it: the box's result.
std::int32_t ShowMessageBoxOnThread(void* owner, const char* text, const char* caption,
                                    std::uint32_t style);

// Styles of the boxes.
inline constexpr std::uint32_t kReleaseAssertStyle = 0x00201030;  // service, system modal, warning

// The calls of the reports, replaceable so that tests can observe them.
struct ReportCalls {
  // The value of "ShowReleaseAsserts" under Common\HBQ Shared; 0 when it cannot be read.
  std::int32_t (*readShowSwitch)();
  // MessageBoxA on the box's thread.
  std::int32_t (*messageBox)(void* owner, const char* text, const char* caption,
                             std::uint32_t style);
};
const ReportCalls& DefaultReportCalls();
// Installs calls and answers the previous set.
ReportCalls SetReportCalls(const ReportCalls& calls);

namespace detail {
// The installed message box call.
std::int32_t CallMessageBox(void* owner, const char* text, const char* caption,
                            std::uint32_t style);
// The platform's message box: the system's on Windows, the standard error stream elsewhere.
std::int32_t SystemMessageBox(void* owner, const char* text, const char* caption,
                              std::uint32_t style);
}  // namespace detail

}  // namespace kv::hbq::exception
