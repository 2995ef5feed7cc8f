// Stepping through single-byte text.
#pragma once

#include "base/dktypes.h"

// The position of the character after the one at `index`: in single-byte text every
// character is one byte, so this is index + 1.
int32 NextSingleByteIndex(const uint8* text, int32 index);
