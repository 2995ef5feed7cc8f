// The process's current folder as a Windows file name, and the drive letter it lies on.
#pragma once

#include "base/dktypes.h"

// Writes the current folder, zero-terminated, into a buffer of size bytes; returns its
// length, or 0 when it cannot be read or does not fit. The Windows error is then set.
uint32 CurrentFolderText(char* buffer, uint32 size);

// The drive letter of the current folder, or 0 when the folder lies on no drive (a UNC
// folder, or one that cannot be read).
char CurrentDriveLetter();
// The drive letter a folder's name begins with, or 0: only a letter and a colon name one.
char DriveLetterOf(const char* folder, uint32 length);
