/*
 * Parses a single assignment through the driver and checks its tree.
 */
#include <gtest/gtest.h>
#include "parse_support.h"
namespace numora::testing {
TEST(Smoke, Parses) {
  ParseOutcome o = ParseAll("x = 1");
  EXPECT_EQ(o.code, 0) << o.error;
  EXPECT_EQ(o.tree, " ( [STAT_LST] ( = x 1 ) )\n");
}
}
