// Report files in a folder shared with other users: links are not followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "diagnostics/fileloc.h"

namespace {

TEST(OpenReportFile, RefusesLinksAndWritesRegularFiles) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dk-reportfile-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  const std::filesystem::path link = dir / "log.txt";
  std::filesystem::create_symlink(victim, link);
  // OpenReportFile is given a Windows-style name: the native path with a "Z:" prefix and every
  // slash turned into a backslash.
  std::string windowsName = "Z:" + link.string();
  for (char& c : windowsName)
    if (c == '/') c = '\\';

  // Both the truncating and the appending open must refuse the link and return NULL.
  for (bool append : {false, true}) {
    std::FILE* f = OpenReportFile(windowsName.c_str(), append);
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
  }
  // The link's target still reads "precious", so neither open wrote through the link.
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");

  std::filesystem::remove(link);
  // With the link gone, the same name opens as a new regular file, and what is written lands
  // there.
  std::FILE* f = OpenReportFile(windowsName.c_str(), false);
  ASSERT_NE(f, nullptr);
  std::fputs("report", f);
  std::fclose(f);
  std::ifstream back(link);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "report");
  std::filesystem::remove_all(dir);
}

}  // namespace
