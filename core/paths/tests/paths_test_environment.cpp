// Starts the path manager once for the whole test program (after the memory manager), so
// every path test finds the element store ready.
#include <gtest/gtest.h>

#include "services/services.h"

namespace {

class PathManagerEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(gMemoryManagerService.Start(), kNoErr);
    ASSERT_EQ(gPathManagerService.Start(), kNoErr);
  }
};

[[maybe_unused]] testing::Environment* const gPathEnvironment =
    testing::AddGlobalTestEnvironment(new PathManagerEnvironment);

}  // namespace
