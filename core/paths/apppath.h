// The program's own path and folder.
#pragma once

#include "base/dktypes.h"
#include "paths/pathref.h"

// The path of the running program's executable file. 1 for a NULL p.
MgErr AppPathText(Path p);
// The folder of the running program's executable file.
MgErr AppFolder(Path p);

// The platform's side: the executable's Windows file name, at most 259 characters and a
// terminator; its length, or 0 when it cannot be read.
uint32 ExecutableFileName(char* buffer, uint32 size);
