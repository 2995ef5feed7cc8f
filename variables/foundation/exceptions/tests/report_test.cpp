// Reports of unexpected exceptions through a replaced switch and message box.
#include "exceptions/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "exceptions/exceptions.h"

namespace kv::hbq::exception {
namespace {

// One call to the replaced message box, with the thread it ran on, so tests can show it was not
// the caller's thread.
struct Box {
  std::string text;
  std::string caption;
  std::uint32_t style;
  std::thread::id thread;
};

// Shared by the replaced calls and reset in SetUp, so each test starts with the switch off and no
// boxes recorded.
std::int32_t gSwitch = 0;
std::vector<Box> gBoxes;

std::int32_t ReadSwitch() { return gSwitch; }
std::int32_t RecordBox(void*, const char* text, const char* caption, std::uint32_t style) {
  gBoxes.push_back({text, caption, style, std::this_thread::get_id()});
  // A result other than 0 or 1, so TheBoxResultComesBackFromItsThread can tell that the answer
  // came from here.
  return 7;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSwitch = 0;
    gBoxes.clear();
    // Installs the fakes and keeps the previous set for TearDown to reinstall, so no other test
    // sees them.
    saved_ = SetReportCalls({&ReadSwitch, &RecordBox});
  }
  void TearDown() override { SetReportCalls(saved_); }

 private:
  ReportCalls saved_;
};

// With the switch off, both reports still answer their codes: the exception's own and kStdFailure.
TEST_F(ReportTest, WithTheSwitchOffNothingIsShown) {
  InvalidArgument caught = ThrownFrom(InvalidArgument(), "a.cpp", 3);
  EXPECT_EQ(ReportUnexpectedException(caught, "b.cpp", 9), static_cast<std::int32_t>(0x8ABC700F));
  EXPECT_EQ(ReportUnexpectedStdException(std::bad_alloc(), "b.cpp", 9),
            static_cast<std::int32_t>(0x80004005));
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(ReportTest, WithTheSwitchOnTheReportIsShownOnAThreadOfItsOwn) {
  gSwitch = 1;
  // The throw site and the catching site differ, so the box text must show each pair in its own
  // place.
  NotFound2 caught = ThrownFrom(NotFound2("thing"), "src/unit.cpp", 123);
  EXPECT_EQ(ReportUnexpectedException(caught, "src/export.cpp", 45),
            static_cast<std::int32_t>(0x8ABC700A));
  ASSERT_EQ(gBoxes.size(), 1u);
  const Box& box = gBoxes[0];
  EXPECT_EQ(box.caption, "Unexpected Program Condition!");
  EXPECT_EQ(box.style, 0x00201030u);
  EXPECT_NE(box.thread, std::this_thread::get_id());
  // Only the start and the end are compared, because the module path between them depends on where
  // the test runs.
  const std::string prefix =
      "An unexpected condition occurred. Contact Kelvaro with this information.\n    Module: ";
  EXPECT_EQ(box.text.compare(0, prefix.size(), prefix), 0) << box.text;
  const std::string rest =
      ":\n    File: src/export.cpp\n    Line: 45\n\n    Message: "
      "\n        Unexpected kv::hbq::exception caught \n"
      "        Thrown From File: src/unit.cpp\n"
      "        Thrown From Line: 123\n\n"
      "        Description: Not found: thing\n\n";
  ASSERT_GE(box.text.size(), rest.size());
  EXPECT_EQ(box.text.substr(box.text.size() - rest.size()), rest);
  EXPECT_GT(box.text.size(), prefix.size() + rest.size());  // the module's path is there
}

TEST_F(ReportTest, MissingNamesAreQuestionMarksAndLongTextsAreCut) {
  gSwitch = 1;
  EXPECT_EQ(ReportUnexpectedException(Exception(), nullptr, 1), -1);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].text.find("File: ???\n"), std::string::npos);
  EXPECT_NE(gBoxes[0].text.find("Thrown From File: ???\n"), std::string::npos);
  EXPECT_NE(gBoxes[0].text.find("Description: unspecified exception\n"), std::string::npos);

  // The 5000-character descriptions overflow both buffers; snprintf cuts them without failing, and
  // the box text ends at 999 characters, its 1000-byte buffer less the terminator.
  std::string longText(5000, 'x');
  OutOfRange2 big(longText.c_str());
  ReportUnexpectedException(big, "f.cpp", 2);
  // A local std::exception whose what() points into its own member string.
  struct Long : std::exception {
    std::string text = std::string(5000, 'y');
    const char* what() const noexcept override { return text.c_str(); }
  } bigStd;
  ReportUnexpectedStdException(bigStd, "f.cpp", 2);
  ASSERT_EQ(gBoxes.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(gBoxes[i].text.size(), 999u);
    EXPECT_NE(gBoxes[i].text.find(i == 1 ? "xxxx" : "yyyy"), std::string::npos);
  }
}

// Calls ShowMessageBoxOnThread directly, so no switch is read; it checks that the box's result of
// 7 returns from the other thread.
TEST_F(ReportTest, TheBoxResultComesBackFromItsThread) {
  EXPECT_EQ(ShowMessageBoxOnThread(nullptr, "t", "c", 0), 7);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace kv::hbq::exception
