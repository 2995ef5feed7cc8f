// Paths in Windows form ("\" separates elements): their parts, joining, and the folders of
// the executable, of a module and of the maker's shared files.
#pragma once

#include "coretypes/stringbase.h"
#include "osdep/modules.h"

namespace kv::hbq::osdep {

// The text after the last "\" (all of it when there is none); a bare drive gives "".
WString GetFileNamePart(const WString& path);
// The path without its last element and the backslashes before it; a drive's own backslashes
// stay ("C:\file" gives "C:\", a bare "file" gives "").
WString GetDirectoryPart(const WString& path);
// "\\" and anything, or one or two letters, ":" and "\".
bool IsAbsolutePath(const WString& path);
// name when it is absolute or directory is empty; else directory, a "\" when it has none at
// its end, and name.
WString JoinPath(const WString& directory, const WString& name);
// The path with a "\" at its end; an empty path raises InvalidArgument.
WString EnsureTrailingBackslash(const WString& path);
// The C library's current folder (at most 260 characters); empty when it cannot tell.
WString GetCurrentDirectoryPath();
// The current folder for "."; else the path joined to the current folder.
WString MakeAbsolutePath(const WString& path);
// True for an existing entry that is not a folder. A relative path raises InvalidArgument;
// "not found" errors give false, any other error raises WinError.
bool FileExists(const WString& path);
// The executable's full path, however long; WinError when the system cannot tell.
WString GetExeFullPath();
// The executable's folder with a trailing "\".
WString GetExeDirectory();
// The module's folder with a trailing "\"; WinError when the system cannot tell.
WString GetModuleDirectory(ModuleHandle module);
// The maker's shared folder: the registry's "KVSHAREDDIR", else its "KVDIR" joined with
// "Shared", else the program-files folder joined with "Kelvaro\Shared"; NotFound2 when
// the system has no program-files folder either.
WString GetKVSharedDir();
inline bool IsFullStop(char16_t c) { return c == u'.'; }

}  // namespace kv::hbq::osdep
