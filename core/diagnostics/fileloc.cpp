// Win32FileLoc: a file name, or a name in the temporary folder.
#include "diagnostics/fileloc.h"

#include <cstring>
#include <new>

#include "diagnostics/dkexcept.h"
#include "files/osfiles.h"

// Kinds 0, 2 and 4 prefix the temporary folder and add a backslash when it lacks one. For example,
// folder "C:\Tmp" (n = 6) becomes "C:\Tmp\", and name "log" with the extension gives
// "C:\Tmp\log.txt", 14 characters.
Win32FileLoc::Win32FileLoc(int32 kind, const char* fileName, bool addExtension) {
  if (!fileName) throw DKExcept(kArgErr, "inFilename is NULL", __FILE__, __LINE__);
  size_t length = 0;
  path_[0] = 0;
  if (kind == 0 || kind == 2 || kind == 4) {
    char folder[sizeof path_];
    const uint32 n = dk::osfiles::TempFolder(folder, sizeof folder);
    // A return of 0 means the lookup failed, and n at or above the buffer size means the folder
    // did not fit; both raise "Path too long".
    if (n == 0 || n >= sizeof folder) throw DKExcept(kNotFoundErr, "Path too long", __FILE__, __LINE__);
    std::memcpy(path_, folder, n);
    length = n;
    if (path_[length - 1] != '\\') path_[length++] = '\\';
  }
  const size_t nameLength = std::strlen(fileName);
  const size_t extension = addExtension ? 4 : 0;
  // The check counts the ".txt" and the terminator before anything is copied, so path_ is never
  // overrun.
  if (length + nameLength + extension + 1 > sizeof path_)
    throw DKExcept(kNotFoundErr, "Path too long", __FILE__, __LINE__);
  std::memcpy(path_ + length, fileName, nameLength);
  length += nameLength;
  if (addExtension) {
    std::memcpy(path_ + length, ".txt", 4);
    length += 4;
  }
  path_[length] = 0;
}

FileLoc* NewFileLoc(int32 kind, const char* fileName, bool addExtension) {
  try {
    // A DKExcept from the constructor is caught, so the caller sees nullptr for bad input as well
    // as for short memory.
    return new (std::nothrow) Win32FileLoc(kind, fileName, addExtension);
  } catch (const DKExcept&) {
    return nullptr;
  }
}
