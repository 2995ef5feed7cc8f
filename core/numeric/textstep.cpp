// Stepping through single-byte text.
#include "numeric/textstep.h"

int32 NextSingleByteIndex(const uint8*, int32 index) { return index + 1; }
