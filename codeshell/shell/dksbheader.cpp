// The code-resource header and the routines every module shares.
#include "shell/dksbheader.h"

namespace dk::codeshell {

DKSBHeader* PublishHeader(DKSBHeader& header, const DKSBRoutineTable& table) {
  // Only the table's address is stored, so the table must stay alive for as long as the host can
  // read this header.
  header.table = &table;
  return &header;
}

DKSBRoutineTable RoutineTable(DKSBRoutine load, DKSBRoutine unload, DKSBRoutine run, DKSBRoutine init) {
  // The braces fill the slots in DKSBSlot order: load, unload, the empty routine at 2, run, init,
  // the valued empty routine at 5, the empty routine at 6 and properties at 7.
  return {{load, unload, Slot(&EmptyRoutine), run, init, Slot(&EmptyRoutineWithValue), Slot(&EmptyRoutine),
           Slot(&PropertiesRoutine)}};
}

MgErr PropertiesRoutine(int32 selector, int32* value) {
  if (selector != 0) return kNotSupportedErr;
  if (value) *value = 1;
  return kNoErr;
}

MgErr EmptyRoutine() { return kNoErr; }
MgErr EmptyRoutineWithValue(void*) { return kNoErr; }

}  // namespace dk::codeshell
