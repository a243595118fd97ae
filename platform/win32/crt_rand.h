// rand() of the platform's C runtime: a linear congruential generator whose
// results have 15 bits, started at seed 1 and never seeded by the library.
#pragma once

namespace platform {

inline constexpr int kCrtRandMax = 0x7FFF;

// The next number, 0 to kCrtRandMax.  Process-wide state.
int CrtRand();

}  // namespace platform

namespace platform::testing {

// Starts the generator again at a seed (1 is the state at load).
void SeedCrtRand(unsigned seed);

}  // namespace platform::testing
