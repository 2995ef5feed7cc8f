// The drive letter of the current folder.
#include "paths/currentfolder.h"


char DriveLetterOf(const char* folder, uint32 length) {
  // A UNC folder (\\server\share) or a failed read (length 0) names no drive.
  if (!folder || length < 2 || folder[1] != ':') return 0;
  const char c = folder[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : 0;
}

char CurrentDriveLetter() {
  char folder[260];
  const uint32 length = CurrentFolderText(folder, sizeof folder);
  return length < sizeof folder ? DriveLetterOf(folder, length) : 0;
}
