// Paths in Windows form and the form the system takes: identical on Windows; on POSIX systems
// the drive Z: stands for the root folder, as under Wine, and "\" for "/".
#pragma once

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep {

// The path as the system's file calls take it, in narrow characters; false for a path the
// system cannot name (a UNC path or another drive on POSIX systems).
bool SystemPathOf(const WString& windowsPath, String* systemPath);
// A path the system gave, in Windows form.
WString WindowsPathOf(const String& systemPath);

}  // namespace kv::hbq::osdep
