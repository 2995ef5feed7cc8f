// The proxy's per-process state: its own folder and the folders searched after it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace seekrelay {

// The folder of the proxy's own file without a trailing backslash; empty when the path cannot be
// had. Set at process attach and read-only afterwards.
extern std::string ownFolder;

// The folders tried after ownFolder, in order: the service's Bin folder, when the registry gives
// one. Set at process attach and read-only afterwards.
extern std::vector<std::string> searchFolders;

// Process attach: fills ownFolder and searchFolders. Never fails: without a service folder in the
// registry the library is still looked for beside the proxy and by name.
void attachProcess(HMODULE self);

// The folder part of a full path: the text before its last backslash, found by walking the text
// as multibyte characters of the ANSI code page; a path without a backslash stays whole.
std::string folderOfPath(const std::string& path);

}  // namespace seekrelay
