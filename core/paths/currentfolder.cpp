// The drive letter of the current folder.
#include "paths/currentfolder.h"

#include "strings/chars.h"

char CurrentDriveLetter() {
  char folder[260];
  const uint32 length = CurrentFolderText(folder, sizeof folder);
  // Only a folder that begins with a letter and a colon names a drive: a UNC folder
  // (\\server\share) or a failed read names none.
  if (length < 2 || length >= sizeof folder || folder[1] != ':') return 0;
  const char c = folder[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : 0;
}
