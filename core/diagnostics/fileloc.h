// FileLoc: where a report or log file lies, as a full file name.
#pragma once

#include <cstdio>

#include "base/dktypes.h"

// Slot order: destructor, Clone, GetPath.
class FileLoc {
 public:
  virtual ~FileLoc() = default;
  virtual FileLoc* Clone() const = 0;
  virtual const char* GetPath() const = 0;
};

// Kinds 0, 2 and 4 place the name in the temporary folder; any other kind takes it as it is.
enum : int32 { kFileLocAsGiven = 3, kFileLocTemp = 4 };

class Win32FileLoc final : public FileLoc {
 public:
  // Raises DKExcept 1 "inFilename is NULL" and 7 "Path too long".
  Win32FileLoc(int32 kind, const char* fileName, bool addExtension);
  FileLoc* Clone() const override { return new Win32FileLoc(*this); }
  const char* GetPath() const override { return path_; }

 private:
  Win32FileLoc(const Win32FileLoc&) = default;
  char path_[516];
};

// A location, or NULL where Win32FileLoc would fail or memory is short.
FileLoc* NewFileLoc(int32 kind, const char* fileName, bool addExtension);

// Opens a report or log file for writing, shared with other handles: emptied, or appended
// to. In a folder that others may write to, a link or a file that is not our own is not
// opened. NULL on failure.
std::FILE* OpenReportFile(const char* fileName, bool append);
