// The service singletons: their names and dependency lists, Start and Stop
// of the services that can run now, and use from a static initialiser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/services.h"
#include "threads/thmutex.h"

namespace {

class CollectNames final : public ServiceNameVisitor {
 public:
  void Visit(const char* name) override { names.emplace_back(name); }
  std::vector<std::string> names;
};

std::vector<std::string> DependenciesOf(IServiceObject& service) {
  CollectNames collect;
  service.Dependencies(collect);
  return collect.names;
}

struct Row {
  IServiceObject* service;
  const char* name;
  std::vector<std::string> dependencies;
};

// A static initialiser in another unit than the singletons: they are constant-initialised,
// so this sees them whatever the initialisation order.
const std::string gNameAtStaticInit = gDBGService.Name();

}  // namespace

TEST(Services, NamesAndDependenciesAsTheTable) {
  const std::vector<Row> table = {
      {&gMemoryManagerService, "MemoryManager", {"ThMutex", "ProtectedAtomicOperations"}},
      {&gTrackedMallocFreeService, "TrackedMallocFree", {"MemoryManager"}},
      {&gPathManagerService, "PathManager", {"MemoryManager", "UnixUserUtil"}},
      {&gFileManagerService, "FileManager", {"PathManager", "UnixUserUtil", "MemoryManager"}},
      {&gResourceManagerService, "ResourceManager", {}},
      {&gThMutexService, "ThMutex", {"ThEvent"}},
      {&gThEventService, "ThEvent", {}},
      {&gProtectedAtomicOperationsService, "ProtectedAtomicOperations", {"ThMutex"}},
      {&gFloatingPointConstantsService, "FloatingPointConstants", {}},
      {&gSupportManagerService, "SupportManager", {}},
      {&gDBGService, "DBG", {}},
  };
  for (const Row& row : table) {
    EXPECT_STREQ(row.service->Name(), row.name);
    EXPECT_EQ(DependenciesOf(*row.service), row.dependencies) << row.name;
  }
}

TEST(Services, UsableFromAStaticInitialiser) { EXPECT_EQ(gNameAtStaticInit, "DBG"); }

TEST(Services, PendingManagersAndTheSupportManagerStartAndStopWithZero) {
  for (IServiceObject* s : std::vector<IServiceObject*>{&gResourceManagerService,
                                                          &gFloatingPointConstantsService,
                                                          &gSupportManagerService, &gDBGService}) {
    EXPECT_EQ(s->Start(), kNoErr) << s->Name();
    EXPECT_EQ(s->Stop(), kNoErr) << s->Name();
  }
}

TEST(Services, ThreadServicesStartAndStop) {
  EXPECT_EQ(gThEventService.Start(), kNoErr);
  EXPECT_EQ(gThMutexService.Start(), kNoErr);
  EXPECT_EQ(gProtectedAtomicOperationsService.Start(), kNoErr);
  EXPECT_EQ(gThMutexService.Start(), kNoErr);  // a second Start keeps the running tracker
  ThMutex tracked = nullptr;
  ASSERT_EQ(ThMutexCreate(&tracked, "tracked"), kNoErr);
  ThMutexAcquire(tracked);
  ThMutexRelease(tracked);
  EXPECT_EQ(gProtectedAtomicOperationsService.Stop(), kNoErr);
  EXPECT_EQ(gThMutexService.Stop(), kNoErr);
  EXPECT_EQ(gThEventService.Stop(), kNoErr);
  ThMutexDestroy(tracked);  // its tracker is gone: forgetting it is skipped
}

TEST(Services, TrackedMallocFreeStartsAndStops) {
  EXPECT_EQ(gTrackedMallocFreeService.Start(), kNoErr);
  EXPECT_EQ(gTrackedMallocFreeService.Stop(), kNoErr);
  EXPECT_EQ(gTrackedMallocFreeService.Stop(), kNoErr);
}
