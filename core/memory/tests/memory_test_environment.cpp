// Starts the memory manager once for the whole test program, so that every helper's tests in
// it find a started data zone. The zone is left running at the end: a stale handle in some
// static object must not meet a stopped zone while the program exits.
#include <gtest/gtest.h>

#include "services/services.h"

namespace {

class MemoryManagerEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(gMemoryManagerService.Start(), kNoErr); }
};

[[maybe_unused]] testing::Environment* const gMemoryEnvironment =
    testing::AddGlobalTestEnvironment(new MemoryManagerEnvironment);

}  // namespace
