#include "platform/win32/crt_rand.h"

#include <cstdint>

namespace {

uint32_t g_state = 1;

}  // namespace

namespace platform {

int CrtRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & kCrtRandMax);
}

}  // namespace platform

namespace platform::testing {

void SeedCrtRand(unsigned seed) { g_state = seed; }

}  // namespace platform::testing
