// MemoryManagerService Stop and Start on the shared zone: run only when no handle of anyone
// else is alive, since Stop recovers every handle still allocated.
#include <gtest/gtest.h>

#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "services/services.h"

namespace mt = dk::memory::testing;

TEST(MemoryManagerService, StopRecoversHandlesAndStartMakesAFreshZone) {
  const int32 blocks = mt::MasterPointerBlockCount();
  if (blocks == 0 || mt::FreeMasterPointerCount() != blocks * 10000)
    GTEST_SKIP() << "other handles are alive in this program";

  DSHandle leaked = DSNewHandle(10);
  ASSERT_NE(leaked, nullptr);
  UPtr pointer = DSNewPtr(5);
  EXPECT_EQ(gMemoryManagerService.Stop(), kNoErr);

  // No zone: nothing is a handle and nothing can be had.
  EXPECT_EQ(mt::MasterPointerBlockCount(), 0);
  EXPECT_EQ(DSCheckHandle(leaked), kNotAHandleErr);
  EXPECT_EQ(DSDisposeHandle(leaked), kNotAHandleErr);
  EXPECT_EQ(DSNewHandle(4), nullptr);
  // Pointer blocks do not need the zone.
  EXPECT_EQ(DSDisposePtr(pointer), kNoErr);

  {
    mt::FailHeapRequests(0, 1);
    EXPECT_EQ(gMemoryManagerService.Start(), kMemFullErr);
    mt::StopFailingHeapRequests();
  }
  EXPECT_EQ(mt::MasterPointerBlockCount(), 0);

  ASSERT_EQ(gMemoryManagerService.Start(), kNoErr);
  EXPECT_EQ(mt::MasterPointerBlockCount(), 5);
  EXPECT_EQ(mt::FreeMasterPointerCount(), 50000);
  EXPECT_EQ(gMemoryManagerService.Start(), kNoErr);  // already running: nothing changes
  EXPECT_EQ(mt::MasterPointerBlockCount(), 5);
  DSHandle h = DSNewHandle(4);
  EXPECT_EQ(DSCheckHandle(h), kNoErr);
  EXPECT_EQ(DSDisposeHandle(h), kNoErr);
}
