// The one table from Windows errors to MgErr; the POSIX side reports Windows numbers too.
#include "files/filemanager.h"

MgErr FMErrFromWindowsError(uint32 error) {
  switch (error) {
    case 2: case 3: case 21: case 53: case 267: return kNotFoundErr;
    case 5: case 33: return kPermErr;
    case 8: return kMemFullErr;
    case 32: return kFileOpenErr;
    case 80: case 183: return kDupPathErr;
    case 87: case 123: case 158: return kArgErr;
    case 112: return kDiskFullErr;
    default: return kIoErr;
  }
}

MgErr FMErrFromLastError() { return FMErrFromWindowsError(dk::osfiles::LastError()); }
