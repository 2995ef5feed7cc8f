// The folder texts of the proxy: its own folder from its path, and which registry folders count.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "module_state.h"
#include "service_folders.h"

namespace seekrelay {
namespace {

// The separator is dropped as well: a file at a drive root gives "C:" with no backslash, and a
// bare name without any backslash comes back whole.
TEST(Folders, OwnFolderIsThePathBeforeItsLastBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Kelvaro\\Seekrelay.dll", "C:\\Program Files\\Kelvaro"},
      {"C:\\Seekrelay.dll", "C:"},
      {"\\\\server\\share\\Seekrelay.dll", "\\\\server\\share"},
      {"Seekrelay.dll", "Seekrelay.dll"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(folderOfPath(path), folder) << path;
}

// A drive letter must be followed by a colon and then either slash. A drive-relative "C:Service",
// a root-relative "\Service" and a digit in place of the letter all fail.
TEST(Folders, OnlyDriveRootsAndUncPathsAreFullyQualified) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\Service\\", true}, {"c:/Service/", true}, {"\\\\server\\share\\", true},
      {"", false},             {"Bin\\", false},      {"C:Service\\", false},
      {"\\Service\\", false},  {"1:\\Service\\", false},
  };
  for (const auto& [folder, expected] : cases) {
    EXPECT_EQ(isFullyQualified(folder), expected) << folder;
  }
}

}  // namespace
}  // namespace seekrelay
