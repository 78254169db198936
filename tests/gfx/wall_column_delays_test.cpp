/*
 * Checks that filling the twenty-five wall column delays gives the same fixed values on each call,
 * even after the runtime generator has been drawn from in between, and that seeding that generator
 * with 1 gives a fixed first five draws.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/graphics_startup.h"
#include "gfx/runtime_random.h"

TEST(WallColumnDelays, AreTheTwentyFiveValuesOfSeed611) {
  const int32_t expected[25] = {33, 18, 3,  57, 102, 90, 27, 66, 111, 69, 36, 120, 78,
                                42, 120, 54, 111, 30, 78, 99, 15, 42, 48, 90, 102};
  int32_t delays[25] = {};
  // Twice, with other draws in between: the seed alone decides them.
  for (int run = 0; run < 2; ++run) {
    fillWallColumnDelays(delays);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(delays[i], expected[i]) << "box " << i << ", run " << run;
    drawRuntimeRandom();
  }
}

TEST(RuntimeRandom, DrawsTheRuntimeSequence) {
  seedRuntimeRandom(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(drawRuntimeRandom(), value);
}
