// The system's answers about files and folders that the path functions need.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep::detail {

// Whether the entry exists, and whether it is a folder; false with the system's error
// (Windows numbering) when it cannot be asked.
bool SystemFileAttributes(const WString& path, bool* isFolder, std::int32_t* error);
// The C library's current folder, at most 260 characters; false when it cannot tell.
bool SystemCurrentDirectory(WString* path);
// The program-files folder, at most 260 characters; false when the system has none.
bool SystemProgramFilesFolder(WString* path);
// 1 on Windows 9x, 2 on every other system.
std::int32_t SystemPlatformKind();

}  // namespace kv::hbq::osdep::detail
