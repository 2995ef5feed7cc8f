// Gridedit's cells, in its own name table.
#include "gridedithost.h"

namespace kv::hbq::dk::gridedit {

// constinit makes the binding and every function below initialized at compile time, so they are
// usable before any dynamic initialization in other files runs.
constinit HostBinding gBinding(HostLookup::kMainOrEitherEngine);

// Each function is a pointer type paired with the exported name it is looked up by through
// gBinding; the object's name repeats that text, so calls read like the host's own function.
constinit HostFunction<project::kv_variable_GetFeaturePackNamesFn>
    kv_variable_GetFeaturePackNames(gBinding, "kv_variable_GetFeaturePackNames");
constinit HostFunction<project::kv_variable_HasAttributeFn> kv_variable_HasAttribute(
    gBinding, "kv_variable_HasAttribute");
// The handle functions take their pointer types from the host namespace, as do DSDisposeHandle and
// DSNewHClr below; the variable and configuration functions take theirs from project.
constinit HostFunction<project::DSSetHSzClrFn> DSSetHSzClr(gBinding, "DSSetHSzClr");
constinit HostFunction<project::kv_variable_SetVarTypeFn> kv_variable_SetVarType(
    gBinding, "kv_variable_SetVarType");
// CfgGetDefault and CfgWrite below share the same binding as the variable functions, so all of
// them resolve against one host module.
constinit HostFunction<project::CfgGetDefaultFn> CfgGetDefault(gBinding, "CfgGetDefault");
constinit HostFunction<project::kv_variable_SetFeaturePackFn> kv_variable_SetFeaturePack(
    gBinding, "kv_variable_SetFeaturePack");
constinit HostFunction<host::DSDisposeHandleFn> DSDisposeHandle(gBinding, "DSDisposeHandle");
constinit HostFunction<project::kv_variable_GetAttributeFn> kv_variable_GetAttribute(
    gBinding, "kv_variable_GetAttribute");
constinit HostFunction<project::kv_variable_GetVarTypeFn> kv_variable_GetVarType(
    gBinding, "kv_variable_GetVarType");
constinit HostFunction<project::kv_variable_SetAttributeFn> kv_variable_SetAttribute(
    gBinding, "kv_variable_SetAttribute");
constinit HostFunction<project::kv_variable_IsFeaturePackEnabledFn>
    kv_variable_IsFeaturePackEnabled(gBinding, "kv_variable_IsFeaturePackEnabled");
constinit HostFunction<project::CfgWriteFn> CfgWrite(gBinding, "CfgWrite");
// The name is matched exactly as written; a spelling that differs from the host's export would not
// be found.
constinit HostFunction<project::kv_variable_ValidateAttributesFn> kv_variable_ValidateAttributes(
    gBinding, "kv_variable_ValidateAttributes");
constinit HostFunction<project::kv_variable_SetNameFn> kv_variable_SetName(
    gBinding, "kv_variable_SetName");
constinit HostFunction<project::kv_variable_GetDataTypeStrFn> kv_variable_GetDataTypeStr(
    gBinding, "kv_variable_GetDataTypeStr");
constinit HostFunction<host::DSNewHClrFn> DSNewHClr(gBinding, "DSNewHClr");
constinit HostFunction<project::kv_variable_UnsetFeaturePackFn> kv_variable_UnsetFeaturePack(
    gBinding, "kv_variable_UnsetFeaturePack");
constinit HostFunction<project::kv_variable_SetDataTypeStrFn> kv_variable_SetDataTypeStr(
    gBinding, "kv_variable_SetDataTypeStr");
// The last entry; the header declares the same set under the same names.
constinit HostFunction<project::kv_variable_VariableToPropertyBagFn>
    kv_variable_VariableToPropertyBag(gBinding, "kv_variable_VariableToPropertyBag");

}  // namespace kv::hbq::dk::gridedit
