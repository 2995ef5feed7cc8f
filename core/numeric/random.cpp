// Seeding of the support manager's random generator and the lock that guards it.
#include "numeric/random.h"

#include "threads/thmutex.h"

namespace {

// Where seeds come from: a constant 1 in this system.
constexpr uint32 kSeedSource = 1;
constexpr uint32 kWordMask = 0x3FFF;
constexpr uint32 kMultiplier = 8191;
constexpr uint32 kSeedInPlaceOfZero = 1234;

// Written only while the support manager starts; the mutex guards drawing numbers.
RandomState gState{};
ThMutex gMutex = nullptr;

}  // namespace

RandomState SeedRandomState(uint32 seedSource) {
  uint32 seed = seedSource & kWordMask;
  if (seed == 0) seed = kSeedInPlaceOfZero;
  const uint32 second = (seed * kMultiplier) & kWordMask;
  const uint32 third = (second * kMultiplier) & kWordMask;
  return {static_cast<uint16>(seed), static_cast<uint16>(second), static_cast<uint16>(third)};
}

MgErr StartRandomGenerator() {
  gState = SeedRandomState(kSeedSource);
  return ThMutexCreate(&gMutex, nullptr);
}

void StopRandomGenerator() {
  ThMutexDestroy(gMutex);
  gMutex = nullptr;
}

RandomState RandomGeneratorState() { return gState; }
