// TextFile: lines with their line feeds, the end of the file, and failures to open.
#include "osdep/textfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/tests/testpaths.h"

namespace kv::hbq::osdep {
namespace {

namespace fs = std::filesystem;

// Bytes are written in binary so no line ends are translated, then the file is opened with mode 0
// ("r"). Reading stops after the first "", the end marker, or after five lines.
std::vector<std::string> ReadAll(const std::string& bytes) {
  fs::path file = fs::temp_directory_path() / "dk_textfile.txt";
  std::ofstream(file, std::ios::binary) << bytes;
  TextFile text(String(testing::Windows(file.string())).c_str(), 0);
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    String line = text.ReadLine();
    lines.emplace_back(line.view());
    if (line.empty()) break;
  }
  return lines;
}

TEST(TextFile, EveryLineEndsInALineFeedUntilTheEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A last line without a line feed gets one. A file ending in "\n" yields one extra "\n" line
  // before "", and an empty file yields "\n" and then "".
  const Case cases[] = {
      {"a\nb", {"a\n", "b\n", ""}},
      {"a\n", {"a\n", "\n", ""}},
      {"", {"\n", ""}},
      {"x\n\ny", {"x\n", "\n", "y\n", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

TEST(TextFile, FailuresToOpenRaisePosixErrors) {
  // The parent folder does not exist, so the open fails with PosixError code 7.
  fs::path missing = fs::temp_directory_path() / "dk_no_such_folder" / "file.txt";
  try {
    TextFile text(String(testing::Windows(missing.string())).c_str(), 0);
    ADD_FAILURE() << "no exception";
  } catch (const PosixError& e) {
    EXPECT_EQ(e.code(), 7);
  }
  // Mode 6 is one past the last mode, so this is refused as InvalidArgument.
  EXPECT_THROW(TextFile("x", 6), exception::InvalidArgument);
}

}  // namespace
}  // namespace kv::hbq::osdep
