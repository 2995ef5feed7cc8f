// The TR_ exports through which Dravik programs open, read, write, commit and close references
// to shared variables. Every text is a pointer to a host string handle; every result a code.
#pragma once

#include <cstdint>

#include "base/dktypes.h"

// A host array of int32 refnums: the count, then the elements.
struct TRRefnumArray {
  int32_t count;
  int32_t refnums[1];
};
using TRRefnumArrayHandle = TRRefnumArray**;

extern "C" {
int32_t TR_ResolveURL(LStrHandle* text, void* context, LStrHandle* url);
int32_t TR_Open(LStrHandle* text, int32_t* refnum, void* context);
int32_t TR_Create(LStrHandle* process, LStrHandle* name, int32_t* refnum, LStrHandle* url);
int32_t TR_Close(int32_t refnum);
uint8_t TR_CheckNVLoaded(LStrHandle* url);
int32_t TR_Meth_NewVariable(int32_t refnum, uint32_t dataType);
int32_t TR_SetProp(int32_t refnum, int32_t id, void* data);
int32_t TR_GetProp(int32_t refnum, int32_t id, void* data);
int32_t TR_CommitMultiple(TRRefnumArrayHandle refnums);
}

namespace kv::dkhbq::refnum {
// Host property ids the exports answer themselves.
enum : int32_t {
  kLocalEditId = 65537,
  kMachineURLId = 65538,
  kProcessFlagBId = 65544,
  kProcessFlagAId = 65545,
  kVariableNameId = 65546,
  kProcessNameId = 65547,
  kNetworkURLId = 65548,
};
// The code TR_SetProp gives a value the configuration library refuses.
inline constexpr int32_t kBadAttributeCode = static_cast<int32_t>(0x8ABC0093);
}  // namespace kv::dkhbq::refnum
