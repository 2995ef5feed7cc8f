// The current folder through GetCurrentDirectoryA.
#include <windows.h>

#include "paths/currentfolder.h"

uint32 CurrentFolderText(char* buffer, uint32 size) {
  const DWORD length = GetCurrentDirectoryA(size, buffer);
  return length < size ? length : 0;
}
