// What tests ask of the stand-in value library beyond the real one's functions.
#pragma once

#include <cstdint>

extern "C" {
// The next count dictionary reads (lookup, entry, find, contains) raise KeyErrorException.
void ZevurovFailDictionaryReads(uint32_t count);
// Value objects alive now.
int32_t ZevurovLiveObjects();
}
