// Resizing a module's array outputs by the calling node's type descriptor, and the thin
// accessors of the node's storage.
#pragma once

#include <cstdint>

#include "base/dktypes.h"

namespace dk::codeshell {

// Type codes of a terminal's descriptor that SetCINArraySize resizes.
inline constexpr uint8 kArrayType = 0x40;
inline constexpr uint8 kArrayTypeAlt = 0x4F;
inline constexpr uint8 kStringType = 0x30;
inline constexpr uint8 kStringTypeAlt = 0x3F;

// Resizes *array, the data of terminal elementNumber (0 for the first), to newCount
// elements: arrays through the host's SetArraySize with the terminal's element type, strings
// to newCount characters. 1, with a diagnostic line, for a terminal that does not exist or is
// neither.
MgErr SetCINArraySize(UHandle* array, int32 elementNumber, int32 newCount);

// SetCINArraySize for an array of strings: the strings that a smaller count cuts off are
// disposed first, so none is left unreachable in the block.
MgErr SetCINStringArraySize(LStrHandle*** array, int32 elementNumber, int32 newCount);

// The node's data-space word, its replacement (answering the previous one), and the
// instance word.
uintptr_t GetDSStorage();
uintptr_t SetDSStorage(uintptr_t value);
uintptr_t GetDKInstancePtr();

}  // namespace dk::codeshell
