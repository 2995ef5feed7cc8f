// The memory-full recorder: the first failed request's size is kept, later ones change nothing.
#include <gtest/gtest.h>

#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "services/memoryfull.h"

namespace {

// Fails the next n heap requests of the memory manager.
class FailRequests {
 public:
  explicit FailRequests(int32 n) { dk::memory::testing::FailHeapRequests(0, n); }
  ~FailRequests() { dk::memory::testing::StopFailingHeapRequests(); }
};

class MemoryFullRecorder : public testing::Test {
 protected:
  void SetUp() override { dk::services::testing::ForgetRecordedMemoryFull(); }
  void TearDown() override {
    SetMemoryFullProc(nullptr);
    dk::services::testing::ForgetRecordedMemoryFull();
  }
};

}  // namespace

TEST_F(MemoryFullRecorder, NothingIsRecordedBeforeTheRecorderIsInstalled) {
  SetMemoryFullProc(nullptr);
  FailRequests fail(1);
  EXPECT_EQ(DSNewPtr(100), nullptr);
  EXPECT_EQ(RecordedMemoryFullSize(), 0u);
}

TEST_F(MemoryFullRecorder, TheFirstFailureIsKept) {
  InstallMemoryFullRecorder();
  {
    FailRequests fail(2);
    EXPECT_EQ(DSNewPtr(100), nullptr);
    EXPECT_EQ(DSNewPClr(50), nullptr);
  }
  EXPECT_EQ(RecordedMemoryFullSize(), 100u);
}

TEST_F(MemoryFullRecorder, AFailedHandleRecordsTheBlockThatCouldNotBeHad) {
  InstallMemoryFullRecorder();
  {
    FailRequests fail(1);
    EXPECT_EQ(DSNewHandle(100), nullptr);
  }
  // The raw allocation of the handle block failed first, with the block's byte count.
  EXPECT_GT(RecordedMemoryFullSize(), 100u);
}

TEST_F(MemoryFullRecorder, InstallingTwiceKeepsOneRecorder) {
  InstallMemoryFullRecorder();
  InstallMemoryFullRecorder();
  RecordMemoryFull(7);
  RecordMemoryFull(9);
  EXPECT_EQ(RecordedMemoryFullSize(), 7u);
}
