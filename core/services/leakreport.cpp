// Leak reports of the manager services, written through the allocation tracker.
#include "services/leakreport.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "diagnostics/alloctracker.h"
#include "diagnostics/debugstream.h"

#undef DK_UNIT
#define DK_UNIT "leakreport"

// Reports only above the allowance: with allowance 3 and 5 live, it writes the tracker's report to
// fileName in the temporary folder and ends with "We got 2 more leaks"; with 3 or fewer only the
// total is traced.
void DumpServiceLeaks(AllocTracker* tracker, int32 allowance, const char* title, const char* fileName) {
  if (!tracker) return;
  const int32 live = tracker->Count();
  if (live <= allowance) {
    DK_DEBUG(kDbgSevTrace) << "Total " << title << " = " << live << ".\n";
    return;
  }
  std::error_code ec;
  // The error_code overload does not throw; without a folder no file is written, but the last line
  // still is.
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (!ec) {
    const std::string fullName = (folder / fileName).string();
    DK_DEBUG(kDbgSevTrace) << fullName.c_str() << "(1) : " << live << " " << title << " ("
                           << allowance << " expected)";
    // If the file cannot be opened the report is skipped silently.
    if (std::FILE* file = std::fopen(fullName.c_str(), "w")) {
      tracker->Report(&WriteTextToFile, file, title, true);
      std::fclose(file);
    }
  }
  DK_DEBUG(kDbgSevTrace) << "We got " << (live - allowance)
                         << " more leaks than we see from a basic launch and quit.\n";
}
