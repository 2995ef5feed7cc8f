// The service singletons, their names and their dependency lists.
// Each manager's Start and Stop live beside its manager.
#include "services/services.h"

namespace {

// Visits the names in array order. The array-reference parameter lets a braced list of literals
// bind with N deduced, e.g. {"ThMutex", "ProtectedAtomicOperations"} gives N = 2.
template <size_t N>
void VisitAll(ServiceNameVisitor& visitor, const char* const (&names)[N]) {
  for (const char* name : names) visitor.Visit(name);
}

}  // namespace

// constinit together with the constexpr default constructor makes every singleton
// constant-initialised, so a static initialiser in any unit sees it whatever the initialisation
// order.
constinit MemoryManagerService gMemoryManagerService;
constinit TrackedMallocFreeService gTrackedMallocFreeService;
constinit PathManagerService gPathManagerService;
constinit FileManagerService gFileManagerService;
constinit ResourceManagerService gResourceManagerService;
constinit ThMutexService gThMutexService;
constinit ThEventService gThEventService;
constinit ProtectedAtomicOperationsService gProtectedAtomicOperationsService;
constinit FloatingPointConstantsService gFloatingPointConstantsService;
constinit SupportManagerService gSupportManagerService;
constinit DBGService gDBGService;

const char* MemoryManagerService::Name() { return "MemoryManager"; }
// The names are visited in this order, and the service test compares the lists element by element,
// so reordering them changes what a visitor receives.
void MemoryManagerService::Dependencies(ServiceNameVisitor& v) {
  VisitAll(v, {"ThMutex", "ProtectedAtomicOperations"});
}

const char* TrackedMallocFreeService::Name() { return "TrackedMallocFree"; }
void TrackedMallocFreeService::Dependencies(ServiceNameVisitor& v) { VisitAll(v, {"MemoryManager"}); }

// "UnixUserUtil" is provided by no deliverable; it stands in the lists as data.
const char* PathManagerService::Name() { return "PathManager"; }
void PathManagerService::Dependencies(ServiceNameVisitor& v) {
  VisitAll(v, {"MemoryManager", "UnixUserUtil"});
}

const char* FileManagerService::Name() { return "FileManager"; }
void FileManagerService::Dependencies(ServiceNameVisitor& v) {
  // PathManager comes first here. MemoryManager is listed directly and is also reached through
  // PathManager's own list.
  VisitAll(v, {"PathManager", "UnixUserUtil", "MemoryManager"});
}

const char* ResourceManagerService::Name() { return "ResourceManager"; }
// An empty body visits nothing: the service has no prerequisites.
void ResourceManagerService::Dependencies(ServiceNameVisitor&) {}

const char* ThMutexService::Name() { return "ThMutex"; }
// With MemoryManager needing ThMutex and ProtectedAtomicOperations, the chain ThEvent, ThMutex,
// ProtectedAtomicOperations must be running before MemoryManager.
void ThMutexService::Dependencies(ServiceNameVisitor& v) { VisitAll(v, {"ThEvent"}); }

const char* ThEventService::Name() { return "ThEvent"; }
void ThEventService::Dependencies(ServiceNameVisitor&) {}

const char* ProtectedAtomicOperationsService::Name() { return "ProtectedAtomicOperations"; }
void ProtectedAtomicOperationsService::Dependencies(ServiceNameVisitor& v) { VisitAll(v, {"ThMutex"}); }

const char* FloatingPointConstantsService::Name() { return "FloatingPointConstants"; }
void FloatingPointConstantsService::Dependencies(ServiceNameVisitor&) {}

const char* SupportManagerService::Name() { return "SupportManager"; }
void SupportManagerService::Dependencies(ServiceNameVisitor&) {}

const char* DBGService::Name() { return "DBG"; }
void DBGService::Dependencies(ServiceNameVisitor&) {}
