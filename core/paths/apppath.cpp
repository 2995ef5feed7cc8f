// The program's own path and folder, read from the executable's file name.
#include "paths/apppath.h"

#include "paths/fpath.h"

MgErr AppPathText(Path p) {
  if (!p) return kArgErr;
  char name[260];
  const uint32 length = ExecutableFileName(name, sizeof name);
  if (length == 0) return kIoErr;
  return FTextToPath(name, static_cast<int32>(length), &p);
}

MgErr AppFolder(Path p) {
  const MgErr err = AppPathText(p);
  return err != kNoErr ? err : FDirName(p, p);
}
