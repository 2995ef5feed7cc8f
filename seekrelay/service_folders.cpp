// Where the search service is installed, as the registry tells it.
#include "service_folders.h"

#include "registry_text.h"

namespace seekrelay {
namespace {

constexpr char kServiceKey[] = "SOFTWARE\\Kelvaro\\Ductway";
constexpr char kServicePathValue[] = "Path";
constexpr char kInstallerKey[] = "SOFTWARE\\Kelvaro\\Common\\Installer";
constexpr char kSharedFolderValue[] = "KVSHAREDDIR";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string computeServiceFolder() {
  try {
    std::string folder = readRegistryText(kServiceKey, kServicePathValue, HKEY_LOCAL_MACHINE);
    if (isFullyQualified(folder)) return folder;
  } catch (const SkStatus&) {
    // The shared folder below is the fallback for an unreadable "Path".
  }
  // The stored folders end with a backslash, so nothing is inserted before "Ductway".
  std::string folder =
      readRegistryText(kInstallerKey, kSharedFolderValue, HKEY_LOCAL_MACHINE) + "Ductway\\";
  if (!isFullyQualified(folder)) throw SkStatus::RegistryValueUnreadable;
  return folder;
}

}  // namespace

bool isFullyQualified(const std::string& folder) {
  const bool driveRoot = folder.size() >= 3 && isDriveLetter(folder[0]) && folder[1] == ':' &&
                         isSeparator(folder[2]);
  const bool unc = folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]);
  return driveRoot || unc;
}

const std::string& serviceFolder() {
  // A throwing initialiser leaves the static unset, so the next call tries again.
  static const std::string folder = computeServiceFolder();
  return folder;
}

const std::string& serviceBinFolder() {
  static const std::string folder = serviceFolder() + "Bin\\";
  return folder;
}

}  // namespace seekrelay
