// Where the search service is installed, as the registry tells it.
#pragma once

#include <string>

namespace seekrelay {

// The service folder, ending with a backslash: "Path" of HKLM "SOFTWARE\Kelvaro\Ductway", else the
// shared folder "KVSHAREDDIR" of HKLM "SOFTWARE\Kelvaro\Common\Installer" followed by "Ductway\".
// A value that gives no fully qualified folder counts as unreadable, so no registry text can make
// the library be looked for relative to the current directory. Computed once per module; throws
// SkStatus when neither value gives a folder, and then a later call reads the registry again.
const std::string& serviceFolder();

// The service's Bin folder: serviceFolder() followed by "Bin\". Computed once the same way.
const std::string& serviceBinFolder();

// Whether folder starts from a drive root ("C:\") or is a UNC path ("\\server\share").
bool isFullyQualified(const std::string& folder);

}  // namespace seekrelay
