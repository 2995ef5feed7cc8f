// The code-resource header that the host reads from an external-code module, its table of
// eight routines, and the routines every module shares.
#pragma once

#include <cstddef>

#include "base/dktypes.h"

namespace dk::codeshell {

// A routine of the table; the host calls each with the arguments of its slot.
using DKSBRoutine = MgErr (*)();

// Slots of the routine table, in the host's order.
enum DKSBSlot : int32 {
  kLoadSlot = 0,
  kUnloadSlot = 1,
  kReserved2Slot = 2,
  kRunSlot = 3,
  kInitSlot = 4,
  kReserved5Slot = 5,
  kReserved6Slot = 6,
  kPropertiesSlot = 7,
  kRoutineSlots = 8,
};

struct DKSBRoutineTable {
  DKSBRoutine routines[kRoutineSlots];
};

// The header the host reads; its offsets are the host's.
struct DKSBHeader {
  uint32 reserved0;
  uint32 reserved1;
  char codeType[4];
  uint32 version;
  const DKSBRoutineTable* table;
  uint8 reserved2[36];
};
static_assert(offsetof(DKSBHeader, codeType) == 8 && offsetof(DKSBHeader, version) == 12 &&
              offsetof(DKSBHeader, table) == 16 && offsetof(DKSBHeader, reserved2) == 16 + sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(DKSBHeader) == 56);

inline constexpr uint32 kDKSBVersion = 4;

// A header with its table address still unset.
constexpr DKSBHeader EmptyHeader() { return {0, 0, {'C', 'I', 'N', ' '}, kDKSBVersion, nullptr, {}}; }

// Stores the table's address into the header and answers the header.
DKSBHeader* PublishHeader(DKSBHeader& header, const DKSBRoutineTable& table);

// Any routine cast to a table slot (through the generic function type); the host casts it
// back to the slot's own arguments before calling.
template <typename F>
DKSBRoutine Slot(F* routine) {
  return reinterpret_cast<DKSBRoutine>(reinterpret_cast<void (*)()>(routine));
}

// A module's table: its own load, unload, run and init routines, the shared ones elsewhere.
DKSBRoutineTable RoutineTable(DKSBRoutine load, DKSBRoutine unload, DKSBRoutine run, DKSBRoutine init);

// The property routine: selector 0 answers 1 in *value; others are not supported.
MgErr PropertiesRoutine(int32 selector, int32* value);
// The empty slots, which answer 0.
MgErr EmptyRoutine();
MgErr EmptyRoutineWithValue(void* value);

}  // namespace dk::codeshell

extern "C" {
// Each module's one export besides SetDKRTModule.
dk::codeshell::DKSBHeader* GetDKSBHeader();
}
