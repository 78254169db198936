/*
 * Checks the conversion of counter ticks into whole milliseconds since an origin, the sampled
 * clock that applies it to the fields stored in frameClock, and the quit timer's cutoff three
 * seconds after a request. Each test loops over a table of cases and streams the inputs into every
 * failure message.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/frame_clock.h"
#include "scenes/compose_frame.h"

struct ClockCase {
  int64_t origin, now, frequency;
  int32_t expectedMs;
};

TEST(FrameClock, TruncatesTowardZeroAndNeverRoundsUp) {
  // One full second of ticks at the odd rate 3,579,545 reads exactly 1000, while one tick less
  // reads 999. An origin later than now gives a negative reading, and the origin near 9e18 must
  // still turn 1,999,999 ns into 1 ms.
  const ClockCase cases[] = {
      {0, 0, 1000000, 0},
      {0, 999900, 1000000, 999},         // 999.9 ms reads 999
      {0, 1000000, 1000000, 1000},
      {5000, 5000 + 3579545, 3579545, 1000},  // an odd counter rate
      {0, 3579544, 3579545, 999},
      {900, 0, 1000000, 0},              // -0.9 ms truncates to 0, not -1
      {2000000, 0, 1000000, -2000},
      {0, int64_t(13700) * 1000000, 1000000000, 13700},  // nanosecond counter
      {INT64_C(9000000000000000000), INT64_C(9000000000000000000) + 1999999, 1000000000, 1},
  };
  for (const ClockCase& c : cases) {
    EXPECT_EQ(frameClockMsFrom(c.origin, c.now, c.frequency), c.expectedMs)
        << "origin " << c.origin << " now " << c.now << " frequency " << c.frequency;
  }
}

TEST(FrameClock, SampledClockUsesTheRecordedOrigin) {
  // With 1000 ticks a second each tick is one millisecond, so 1750 - 500 gives 1250; the fields
  // stay set after the test.
  frameClock.frequency = 1000;
  frameClock.origin = 500;
  frameClock.now = 1750;
  EXPECT_EQ(frameClockMs(), 1250);
}

TEST(QuitTimer, EndsOnlyStrictlyAfterThreeSeconds) {
  struct Case {
    bool requested;
    int requestMs, nowMs;
    bool runOut;
  } const cases[] = {
      {false, 0, 100000, false},
      {true, 5000, 5000, false},
      {true, 5000, 8000, false},  // exactly +3000 still draws
      {true, 5000, 8001, true},
      {true, 0, 3001, true},
  };
  // Only a request older than 3000 ms runs out: at 5000 + 3000 = 8000 the exit screen still draws,
  // at 8001 it ends, and without a request it never ends.
  for (const Case& c : cases) {
    EXPECT_EQ(quitTimeRunOut(c.requested, c.requestMs, c.nowMs), c.runOut) << c.requestMs << " " << c.nowMs;
  }
}
