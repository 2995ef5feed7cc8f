// Opening report files on Windows: shared for reading and writing by other handles.
#include <share.h>

#include <cstdio>

#include "diagnostics/fileloc.h"

std::FILE* OpenReportFile(const char* fileName, bool append) {
  return _fsopen(fileName, append ? "a" : "w", _SH_DENYNO);
}
