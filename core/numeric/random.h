// Seeding of the support manager's random generator and the lock that guards it.
#pragma once

#include <array>

#include "base/dktypes.h"

// The generator's state: three 14-bit words.
using RandomState = std::array<uint16, 3>;

// The state that a seed-source value gives: its low 14 bits as seed s (0 counts as 1234);
// then s times 8191 modulo 16384; then that times 8191 modulo 16384.
RandomState SeedRandomState(uint32 seedSource);

// Seeds the state and creates the generator's mutex; returns the mutex creation's result.
MgErr StartRandomGenerator();
// Destroys the generator's mutex.
void StopRandomGenerator();

// The current state words.
RandomState RandomGeneratorState();
