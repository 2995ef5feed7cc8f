// The POSIX side's file names in Windows form: the root "/" appears as the drive "Z:\", so
// /home/a is Z:\home\a. Used by the *_posix files only.
#pragma once

#include <string>

#include "base/dktypes.h"

namespace dk::posix {

constexpr char kRootDrive = 'Z';

// The Windows form of an absolute POSIX name ("/" gives "Z:\").
std::string WindowsNameOf(const std::string& posixName);
// The POSIX name of a Windows name on the root drive (any letter case, "Z:" alone or with
// "\"); false for any other drive, a UNC name or a relative name. "/" inside an element
// cannot be said in POSIX and gives false too.
bool PosixNameOf(const char* windowsName, std::string& posixName);
// The Windows error number of an errno value.
uint32 WindowsErrorOf(int error);
// Sets the calling thread's Windows error (read back with LastWindowsError).
void SetLastWindowsError(uint32 error);
uint32 LastWindowsError();

}  // namespace dk::posix
