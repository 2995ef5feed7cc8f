// The host's shared-variable functions, its configuration pair and the zero-filling resize as
// Gridedit binds them by name: their signatures, shared by the bound cells and by the stand-in
// engine that defines them, and the host string array they fill.
//
// Choices where Gridedit's contract leaves the form open, made once here:
// - Every function has the C calling convention and answers a signed 32-bit code, 0 for
//   success.
// - A variable is the pointer-sized handle that IdkVariableObject::GetVariable gives.
// - A string object is the foundation's narrow String (StringBase) passed by address; the
//   host reads it, or assigns it for an output, with the same layout and the COM task
//   allocator.
// - kv_variable_SetName takes the new name as a terminated C text in the ANSI code page.
// - kv_variable_HasAttribute and kv_variable_ValidateAttributes write 32-bit flags.
// - kv_variable_GetFeaturePackNames fills four host string arrays (only the first two carry
//   names: the variable-type names, then the feature packs); the caller disposes all four.
// - CfgGetDefault and CfgWrite take the type code as a four-character code in a uint32 (the
//   first character in the high byte), the key as a Pascal text, and for "P255" a pointer to a
//   pointer to the value's Pascal text (reading: to a 256-byte buffer the host fills).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/dktypes.h"
#include "coretypes/stringbase.h"

namespace dk::project {

using HostString = kv::hbq::String;
using VariableRef = std::uintptr_t;

// {int32 count; LStrHandle element[count]} in a host handle. On win32 the elements follow the
// count at offset 4; in 64-bit builds they start at the next pointer boundary, offset 8. The
// host's blocks need not be aligned for pointers, so the fields are read and written through
// the functions below.
struct HostStringArrayBlock;
using HostStringArrayHandle = HostStringArrayBlock**;
inline constexpr uint32 kHostStringArrayHeader = sizeof(void*) == 4 ? 4 : 8;

inline uint8* HostStringArrayBytes(HostStringArrayHandle array) {
  return reinterpret_cast<uint8*>(*array);
}
inline int32 HostStringArrayCountOf(HostStringArrayHandle array) {
  int32 count = 0;
  if (array && *array) std::memcpy(&count, HostStringArrayBytes(array), sizeof count);
  return count;
}
inline void SetHostStringArrayCount(HostStringArrayHandle array, int32 count) {
  std::memcpy(HostStringArrayBytes(array), &count, sizeof count);
}
inline LStrHandle HostStringArrayElement(HostStringArrayHandle array, int32 index) {
  LStrHandle element = nullptr;
  std::memcpy(&element,
              HostStringArrayBytes(array) + kHostStringArrayHeader + index * sizeof(LStrHandle),
              sizeof element);
  return element;
}
inline void SetHostStringArrayElement(HostStringArrayHandle array, int32 index,
                                      LStrHandle element) {
  std::memcpy(HostStringArrayBytes(array) + kHostStringArrayHeader + index * sizeof(LStrHandle),
              &element, sizeof element);
}

// The type code of the configuration texts.
inline constexpr uint32 kConfigTextType = 0x50323535;  // 'P255'

extern "C" {
using kv_variable_GetVarTypeFn = int32(VariableRef variable, LStrHandle* type);
using kv_variable_SetVarTypeFn = int32(VariableRef variable, const HostString* type);
using kv_variable_HasAttributeFn = int32(VariableRef variable, const char* name, int32* flag);
using kv_variable_GetAttributeFn = int32(VariableRef variable, const HostString* name,
                                         HostString* value);
using kv_variable_SetAttributeFn = int32(VariableRef variable, const char* name,
                                         const char* value);
using kv_variable_GetDataTypeStrFn = int32(VariableRef variable, HostString* descriptor);
using kv_variable_SetDataTypeStrFn = int32(VariableRef variable, const HostString* descriptor);
using kv_variable_IsFeaturePackEnabledFn = int32(VariableRef variable, const HostString* pack,
                                                 uint8* flag);
using kv_variable_SetFeaturePackFn = int32(VariableRef variable, const HostString* pack);
using kv_variable_UnsetFeaturePackFn = int32(VariableRef variable, const HostString* pack);
using kv_variable_SetNameFn = int32(VariableRef variable, const char* name);
// Copies the listed properties of the variable into the item's property bag.
using kv_variable_VariableToPropertyBagFn = int32(VariableRef variable, void* bag,
                                                  const int32* ids, int32 count);
// *valid nonzero: the attributes agree; *text, when set, a handle the caller disposes.
using kv_variable_ValidateAttributesFn = int32(VariableRef variable, int32* valid,
                                               LStrHandle* text, int32* word);
using kv_variable_GetFeaturePackNamesFn = int32(HostStringArrayHandle* first,
                                                HostStringArrayHandle* second,
                                                HostStringArrayHandle* third,
                                                HostStringArrayHandle* fourth);
using CfgGetDefaultFn = MgErr(uint32 type, ConstPStr key, void* value);
using CfgWriteFn = MgErr(uint32 type, ConstPStr key, const void* value);
// Resizes the handle; bytes past the old size are zero.
using DSSetHSzClrFn = MgErr(UHandle handle, uint32 size);
}

}  // namespace dk::project
