// The eleven manager-service singletons of the manager core, with their names and dependencies.
#pragma once

#include "services/serviceobject.h"

// Declares a final class with a constexpr default constructor and the four IServiceObject
// overrides, then the extern constinit singleton g##Class. For example,
// DK_DECLARE_SERVICE(DBGService) gives class DBGService and gDBGService. Name and Dependencies are
// defined in services.cpp, and Start and Stop beside each manager.
#define DK_DECLARE_SERVICE(Class)                              \
  class Class final : public IServiceObject {                  \
   public:                                                      \
    constexpr Class() = default;                                \
    MgErr Start() override;                                     \
    MgErr Stop() override;                                      \
    const char* Name() override;                                \
    void Dependencies(ServiceNameVisitor& visitor) override;    \
  };                                                            \
  extern constinit Class g##Class

// The trailing comment on each line is the string that class's Name returns; dependency lists
// refer to services only by these strings.
DK_DECLARE_SERVICE(MemoryManagerService);            // "MemoryManager"
DK_DECLARE_SERVICE(TrackedMallocFreeService);        // "TrackedMallocFree"
DK_DECLARE_SERVICE(PathManagerService);              // "PathManager"
DK_DECLARE_SERVICE(FileManagerService);              // "FileManager"
DK_DECLARE_SERVICE(ResourceManagerService);          // "ResourceManager"
DK_DECLARE_SERVICE(ThMutexService);                  // "ThMutex"
DK_DECLARE_SERVICE(ThEventService);                  // "ThEvent"
DK_DECLARE_SERVICE(ProtectedAtomicOperationsService);  // "ProtectedAtomicOperations"
DK_DECLARE_SERVICE(FloatingPointConstantsService);   // "FloatingPointConstants"
DK_DECLARE_SERVICE(SupportManagerService);           // "SupportManager"
DK_DECLARE_SERVICE(DBGService);                      // "DBG"

#undef DK_DECLARE_SERVICE
