// PackOptions, the settings of one codepacker run, and the routines that run it.
#pragma once

#include "base/dktypes.h"
#include "paths/pathref.h"

// The name gets ".dll" or ".dsb" appended inside its 255-character PStr.
constexpr int32 kPackerMaxNameLength = 251;

struct PackOptions {
  uint8 codeName[256] = {0};
  char codeType[4] = {'C', 'I', 'N', ' '};
  const char* directoryText = nullptr;
  const char* resourceFileText = nullptr;
  const char* programFileText = nullptr;
  Path directoryPath = nullptr;
  Path resourceFilePath = nullptr;
  Path programFilePath = nullptr;
};

extern PackOptions gPackOptions;

// The command line and the run: 0 success, 1 a usage or start error, 2 a failed build.
int32 PackerMain(int32 argc, char** argv);
MgErr PackerTextToPath(const char* text, Path* out);
void PackerUsage(const char* programName);
void PackerPrintLine(const char* text);

// The build over gPackOptions: 0 on success, else an MgErr or 1.
int32 PackerBuild();
DSHandle PackerReadCode();
MgErr PackerWrite(DSHandle code, DSHandle processor);
MgErr PackerCopyResources(uint32 refnum);

// The stand-alone forms of the host's diagnostic print and preference read.
int32 DBPrintf(const char* format, ...);
