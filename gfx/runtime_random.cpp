/*
 * Keeps one process-wide generator state that seedRuntimeRandom sets and drawRuntimeRandom
 * advances.
 */
#include "gfx/runtime_random.h"

#include <cstdint>

namespace {
uint32_t runtimeRandomState = 1;
}

void seedRuntimeRandom(unsigned int seed) { runtimeRandomState = seed; }

int drawRuntimeRandom() {
  runtimeRandomState = runtimeRandomState * 214013u + 2531011u;
  return static_cast<int>((runtimeRandomState >> 16) & 0x7fffu);
}
