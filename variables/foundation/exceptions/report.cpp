// Reports of unexpected exceptions and the diagnostic message box.
#include "exceptions/report.h"

#include <cstdio>

#include "coretypes/stringbase.h"
#include "osdep/modules.h"
#include "osdep/regkey.h"

namespace kv::hbq::exception {
namespace {

constexpr std::size_t kReportLimit = 1024;  // the report holds at most 1023 characters
constexpr std::size_t kBoxLimit = 1000;     // the box text at most 999

// An Exception from opening the key or reading the value gives 0, so the switch reads as off; the
// registry test shows that no value and a string "1" both keep the box hidden.
std::int32_t ReadShowSwitch() {
  try {
    osdep::RegKey key(osdep::kLocalMachine, u"Common\\HBQ Shared");
    return key.GetDWordValue("ShowReleaseAsserts");
  } catch (const Exception&) {
    return 0;
  }
}

constexpr ReportCalls kDefaultCalls = {
    .readShowSwitch = &ReadShowSwitch,
    .messageBox = &detail::SystemMessageBox,
};
// Because of constinit, the calls hold valid pointers before any dynamic initializer runs, so a
// report made during static initialization still finds them.
constinit ReportCalls gCalls = kDefaultCalls;

const char* OrUnknown(const char* text) { return text ? text : "???"; }

}  // namespace

// Formats where the exception was thrown and its description, shows them with the catching site's
// file and line, and answers the exception's code whether or not a box appears.
std::int32_t ReportUnexpectedException(const Exception& caught, const char* file,
                                       std::uint32_t line) {
  char report[kReportLimit];
  // snprintf cuts the report at 1023 characters without failing; the box text is cut again, so a
  // 5000-character description ends up in a 999-character box.
  std::snprintf(report, sizeof report,
                "\n        Unexpected kv::hbq::exception caught \n"
                "        Thrown From File: %s\n"
                "        Thrown From Line: %lu\n\n"
                "        Description: %s\n",
                OrUnknown(caught.file()), static_cast<unsigned long>(caught.line()),
                OrUnknown(caught.what()));
  ShowReleaseAssert(report, file, static_cast<std::int32_t>(line));
  return caught.code();
}

std::int32_t ReportUnexpectedStdException(const std::exception& caught, const char* file,
                                          std::uint32_t line) {
  char report[kReportLimit];
  std::snprintf(report, sizeof report,
                "\n        Unexpected std::exception caught \n"
                "        Description: %s\n",
                OrUnknown(caught.what()));
  ShowReleaseAssert(report, file, static_cast<std::int32_t>(line));
  return kStdFailure;
}

void ShowReleaseAssert(const char* message, const char* file, std::int32_t line) {
  // The switch is read anew on every call, so a changed value counts at the next report; 0 returns
  // before any module lookup or formatting.
  if (gCalls.readShowSwitch() == 0) return;
  String module("<unknown>");
  WString path;
  // If the lookup fails the module stays "<unknown>"; otherwise the wide path is narrowed into a
  // String.
  if (osdep::ModuleFileName(nullptr, &path)) module = String(path);
  char text[kBoxLimit];
  std::snprintf(text, sizeof text,
                "An unexpected condition occurred. Contact Kelvaro with this information.\n"
                "    Module: %s:\n"
                "    File: %s\n"
                "    Line: %d\n\n"
                "    Message: %s\n",
                module.c_str(), OrUnknown(file), static_cast<int>(line), OrUnknown(message));
  // Blocks until the box's thread ends; the box's result is not used.
  ShowMessageBoxOnThread(nullptr, text, "Unexpected Program Condition!", kReleaseAssertStyle);
}

const ReportCalls& DefaultReportCalls() { return kDefaultCalls; }

// Works by value, so the caller can keep the old set and reinstall it, as both test fixtures do in
// TearDown.
ReportCalls SetReportCalls(const ReportCalls& calls) {
  ReportCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

namespace detail {

std::int32_t CallMessageBox(void* owner, const char* text, const char* caption,
                            std::uint32_t style) {
  // Reads gCalls on the box's thread, at the moment the box is shown.
  return gCalls.messageBox(owner, text, caption, style);
}

}  // namespace detail
}  // namespace kv::hbq::exception
