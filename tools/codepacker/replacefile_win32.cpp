// Replacing a file through MoveFileEx, which swaps the name over in one step.
#include <windows.h>

#include "files/filemanager.h"
#include "replacefile.h"

MgErr ReplaceFileWith(Path from, Path to) {
  char source[kOSNameSize + 4];
  char target[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(from, source, 0)) return err;
  if (const MgErr err = FPathToOSName(to, target, 0)) return err;
  if (!MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return FMErrFromLastError();
  return kNoErr;
}
