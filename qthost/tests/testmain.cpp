// The Loomhost tests' main: each CTest entry runs one test of this program in a process of its
// own, since the Qt GUI thread and its application last as long as the process.
#include <gtest/gtest.h>

#include "harness/hostharness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  loomhost::testing::ExitTestProgram(RUN_ALL_TESTS());
}
