// Gridedit's bound host functions: its host module is the one stored with SetDKRTModule, else
// the main program, a loaded dkrt.dll or a loaded dkffrt.dll, asked afresh at each resolution.
#pragma once

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"
#include "projectwindow/hostvariables.h"

namespace kv::hbq::dk::gridedit {

namespace project = ::dk::project;

// Declares, for the editor's other files, the objects defined in gridedithost.cpp; all of them
// resolve through this one binding.
extern HostBinding gBinding;

// The project alias is needed because, inside kv::hbq::dk, a plain dk::project would name
// kv::hbq::dk::project rather than ::dk::project.
extern HostFunction<project::kv_variable_GetFeaturePackNamesFn> kv_variable_GetFeaturePackNames;
extern HostFunction<project::kv_variable_HasAttributeFn> kv_variable_HasAttribute;
extern HostFunction<project::DSSetHSzClrFn> DSSetHSzClr;
extern HostFunction<project::kv_variable_SetVarTypeFn> kv_variable_SetVarType;
extern HostFunction<project::CfgGetDefaultFn> CfgGetDefault;
extern HostFunction<project::kv_variable_SetFeaturePackFn> kv_variable_SetFeaturePack;
// These handle functions take their pointer types from host, not from project; DSNewHClr below
// does the same.
extern HostFunction<host::DSDisposeHandleFn> DSDisposeHandle;
extern HostFunction<project::kv_variable_GetAttributeFn> kv_variable_GetAttribute;
extern HostFunction<project::kv_variable_GetVarTypeFn> kv_variable_GetVarType;
extern HostFunction<project::kv_variable_SetAttributeFn> kv_variable_SetAttribute;
extern HostFunction<project::kv_variable_IsFeaturePackEnabledFn>
    kv_variable_IsFeaturePackEnabled;
// The type and the name given here must match the definition in gridedithost.cpp, or the program
// does not link.
extern HostFunction<project::CfgWriteFn> CfgWrite;
extern HostFunction<project::kv_variable_ValidateAttributesFn> kv_variable_ValidateAttributes;
extern HostFunction<project::kv_variable_SetNameFn> kv_variable_SetName;
extern HostFunction<project::kv_variable_GetDataTypeStrFn> kv_variable_GetDataTypeStr;
extern HostFunction<host::DSNewHClrFn> DSNewHClr;
extern HostFunction<project::kv_variable_UnsetFeaturePackFn> kv_variable_UnsetFeaturePack;
extern HostFunction<project::kv_variable_SetDataTypeStrFn> kv_variable_SetDataTypeStr;
// The declarations list the same functions as the definitions, in the same order.
extern HostFunction<project::kv_variable_VariableToPropertyBagFn>
    kv_variable_VariableToPropertyBag;

}  // namespace kv::hbq::dk::gridedit
