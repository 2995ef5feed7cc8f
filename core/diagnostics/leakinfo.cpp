// DumpLeakInfo: the leak file in the temporary folder and the summary lines.
#include "diagnostics/leakinfo.h"

#include <cstdio>
#include <memory>

#include "diagnostics/alloctracker.h"
#include "diagnostics/debugstream.h"
#include "diagnostics/fileloc.h"

#undef DK_UNIT
// DK_DEBUG lines in this file pass "leakinfo" as their unit.
#define DK_UNIT "leakinfo"

// With live 12 and allowance 10, the blocks are listed in the file and the summary reads "We got 2
// more leaks"; with live 10, only the "Total" line is written.
void DumpLeakInfo(AllocTracker* tracker, int32 allowance, const char* title, const char* fileName) {
  if (!tracker) return;
  const int32 live = tracker->Count();
  if (live <= allowance) {
    DK_DEBUG(kDbgSevTrace) << "Total " << title << " = " << live << ".\n";
    return;
  }
  // When NewFileLoc fails, the path line and the listing are skipped, but the closing summary is
  // still written.
  if (std::unique_ptr<FileLoc> location{NewFileLoc(kFileLocTemp, fileName, false)}) {
    DK_DEBUG(kDbgSevTrace) << location->GetPath() << "(1) : " << live << " " << title << " (" << allowance
                           << " expected)";
    // The file is emptied rather than appended to, and the listing is skipped silently when it
    // cannot be opened.
    if (std::FILE* file = OpenReportFile(location->GetPath(), false)) {
      tracker->Report(&WriteTextToFile, file, title, true);
      std::fclose(file);
    }
  }
  DK_DEBUG(kDbgSevTrace) << "We got " << (live - allowance) << " more leaks than we see from a basic launch and quit.\n";
}
