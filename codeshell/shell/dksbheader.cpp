// The code-resource header and the routines every module shares.
#include "shell/dksbheader.h"

namespace dk::codeshell {

DKSBHeader* PublishHeader(DKSBHeader& header, const DKSBRoutineTable& table) {
  header.table = &table;
  return &header;
}

MgErr PropertiesRoutine(int32 selector, int32* value) {
  if (selector != 0) return kNotSupportedErr;
  if (value) *value = 1;
  return kNoErr;
}

MgErr EmptyRoutine() { return kNoErr; }
MgErr EmptyRoutineWithValue(void*) { return kNoErr; }

}  // namespace dk::codeshell
