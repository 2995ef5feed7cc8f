// In the shells' test builds, each message is appended to the file that DK_SHELL_MESSAGE_LOG
// names, as the caption, a line feed, the text and a record separator, instead of a box.
#include <windows.h>

#include <cstdio>

#include "locator/loaderror.h"

namespace {

void RecordMessage(const char* text, const char* caption, std::uint32_t) {
  // Read from the process's environment, which a test may change after this library's
  // run-time library took its copy.
  char log[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("DK_SHELL_MESSAGE_LOG", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  if (FILE* file = std::fopen(log, "ab")) {
    std::fprintf(file, "%s\n%s\x1e", caption, text);
    std::fclose(file);
  }
}

[[maybe_unused]] const bool gInstalled = (dk::shells::SetMessageReporter(&RecordMessage), true);

}  // namespace
