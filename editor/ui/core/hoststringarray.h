// Host string arrays, {int32 count; count host string handles} in a host handle: the lists the
// host's feature-pack query fills. Failures raise DKErrorException.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "coretypes/vector.h"
#include "projectwindow/hostvariables.h"

namespace dk::gridedit {

using dk::project::HostStringArrayHandle;

// Resizes *array to size elements (made zero-filled when null): dropped elements are disposed,
// new ones get an empty text handle. A negative size raises code 1 "Invalid new_size for
// array."; a host failure raises its code.
void resizeHostStringArray(HostStringArrayHandle* array, int32_t size);
// The element's handle; an index outside the array raises code 1 "Array index out of bounds.".
LStrHandle hostStringArrayAt(HostStringArrayHandle array, int32_t index);
int32_t hostStringArrayCount(HostStringArrayHandle array);
// Appends each element's bytes to out.
void hostStringArrayToVector(HostStringArrayHandle array, kv::hbq::Vector<kv::hbq::String>& out);
// Disposes every element, then the array handle; *array is null afterwards.
void disposeHostStringArray(HostStringArrayHandle* array);

}  // namespace dk::gridedit
