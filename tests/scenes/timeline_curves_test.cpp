#include <gtest/gtest.h>

#include <cstdint>

#include "scenes/demo_state.h"
#include "scenes/timeline_curves.h"

namespace {

struct RampCase {
  float t;
  float expected;
};

// The check values of the easing curve for the marks 1000 and 2000, compared bit for bit.
TEST(SmoothRamp, CheckValuesAreBitExact) {
  const RampCase cases[] = {
      {999.0f, 0.0f},          {1000.0f, 0.0f},         {1001.0f, 2.4735928e-06f},
      {1250.0f, 0.14674792f},  {1500.0f, 0.50085181f},  {1750.0f, 0.85445571f},
      {1999.0f, 1.0f},         {2000.0f, 0.99999714f},  {2001.0f, 1.0f},
  };
  for (const RampCase& c : cases) {
    EXPECT_EQ(smoothRamp(1000.0f, 2000.0f, c.t), c.expected) << "t = " << c.t;
  }
}

TEST(SmoothRamp, DipsBelowOneAtItsEndMarkOnly) {
  // It reaches 1 about 0.1 % of the span early, reads just under 1 at the end mark, then 1 again.
  float atEnd = smoothRamp(1000.0f, 2000.0f, 2000.0f);
  EXPECT_LT(atEnd, 1.0f);
  EXPECT_EQ(smoothRamp(1000.0f, 2000.0f, 1999.0f), 1.0f);
  EXPECT_EQ(smoothRamp(1000.0f, 2000.0f, 2001.0f), 1.0f);
  // The same arguments give the same bits however often they are asked.
  EXPECT_EQ(smoothRamp(13700.0f, 17700.0f, 15123.0f), smoothRamp(13700.0f, 17700.0f, 15123.0f));
}

struct PulseCase {
  int32_t lastKick;
  int32_t t;
  int32_t release;
  double low;
  double high;
};

TEST(KickPulse, AttackPeakAndRelease) {
  const PulseCase cases[] = {
      {30000, 29999, 420, 0.0, 0.0},        // before the kick
      {30000, 30000, 420, 0.0, 0.0},        // at the kick: the attack starts from 0
      {30000, 30030, 420, 0.45, 0.55},      // half-way through the 60 ms attack
      {30000, 30060, 420, 0.9999, 1.0},     // end of the attack, the release not yet moving
      {30000, 30240, 420, 0.45, 0.55},      // half-way through the release 60..420
      {30000, 30421, 420, 0.0, 0.0},        // released
      {30000, 30421, 1000, 0.5, 1.0},       // a longer release is still high
      {30000, 31001, 1000, 0.0, 0.0},
      {0, 30, 640, 0.45, 0.55},             // before any kick the envelope plays once from 0
      {0, 641, 640, 0.0, 0.0},
  };
  KickSync saved = kickSync;
  int32_t savedMs = elapsedMs;
  for (const PulseCase& c : cases) {
    kickSync.lastKickMs = c.lastKick;
    elapsedMs = c.t;
    double v = kickPulse(c.release);
    EXPECT_GE(v, c.low) << "kick " << c.lastKick << " t " << c.t << " release " << c.release;
    EXPECT_LE(v, c.high) << "kick " << c.lastKick << " t " << c.t << " release " << c.release;
  }
  kickSync = saved;
  elapsedMs = savedMs;
}

TEST(KickPulse, IsTheProductOfTheTwoRampsInDouble) {
  KickSync saved = kickSync;
  int32_t savedMs = elapsedMs;
  kickSync.lastKickMs = 41234;
  for (int32_t t = 41234; t <= 41700; t += 7) {
    elapsedMs = t;
    float a = smoothRamp(41234.0f, 41294.0f, static_cast<float>(t));
    float r = smoothRamp(41294.0f, 41654.0f, static_cast<float>(t));
    EXPECT_EQ(kickPulse(420), static_cast<double>(a) * (1.0 - static_cast<double>(r))) << t;
  }
  kickSync = saved;
  elapsedMs = savedMs;
}

}  // namespace
