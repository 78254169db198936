// The arithmetic of the boot screen: pointer path and raster strips, checked without a GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gfx/runtime_random.h"
#include "scenes/boot_screen.h"

namespace {

TEST(PointerPosition, WobblesThenGlidesToItsRestingPlace) {
  struct Case {
    int t, x, y;
  };
  const Case cases[] = {
      {0, 120, 40},     // the wobble alone: sin 0 and cos 0
      {7000, 128, 20},  // 120 + 10 sin 21, 30 + 10 cos 28, truncated
      {7300, 120, 23},  // the glide starts here
      {8800, 369, 127},
      {9800, 559, 226},  // the wobble starts to fade here
      {10050, 587, 232},
      // At the end mark the curve reads 0.99999714, not 1, so the corner is one short of
      // (600, 240) for this one millisecond.
      {10300, 599, 239},
      {10301, 600, 240},
      {20000, 600, 240},
      {100000, 600, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const PointerPosition p = pointerPosition(c.t);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(RasterModulus, FallsFromFortyFourToTwelveInStepsOfFour) {
  struct Case {
    int t, modulus;
  };
  const Case cases[] = {{13700, 44}, {14000, 40}, {15000, 36}, {15700, 28}, {16500, 20},
                        {17000, 16}, {17699, 12}, {17700, 12}, {60000, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(rasterModulus(c.t), c.modulus);
  }
}

bool samePattern(const RasterPattern& a, const RasterPattern& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    const RasterStrip& p = a.strips[i];
    const RasterStrip& q = b.strips[i];
    if (p.y != q.y || p.height != q.height || p.red != q.red || p.green != q.green ||
        p.blue != q.blue) {
      return false;
    }
  }
  return true;
}

TEST(RasterPattern, HoldsForThirtyFiveMilliseconds) {
  EXPECT_TRUE(samePattern(rasterPattern(14000), rasterPattern(14034)));
  EXPECT_FALSE(samePattern(rasterPattern(14034), rasterPattern(14035)));
  EXPECT_TRUE(samePattern(rasterPattern(14035), rasterPattern(14069)));
}

// The calm show holds each pattern, heights included, for a quarter second from the music's start;
// the faithful show uses every time as it is.
TEST(RasterPattern, CalmShowHoldsAQuarterSecond) {
  struct Case {
    int t, faithful, calm;
  };
  const Case cases[] = {{13699, 13699, 13699}, {13700, 13700, 13700}, {13949, 13949, 13700},
                        {13950, 13950, 13950}, {17699, 17699, 17450}, {20001, 20001, 19950}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(rasterPatternTime(c.t, false), c.faithful);
    EXPECT_EQ(rasterPatternTime(c.t, true), c.calm);
  }
}

TEST(RasterPattern, DrawsHeightThenBlueGreenRedFromTheReseededGenerator) {
  const int t = 15000;
  const RasterPattern pattern = rasterPattern(t);
  seedRuntimeRandom(t / 35);
  const int height = drawRuntimeRandom() % rasterModulus(t) + 4;
  const int blue = drawRuntimeRandom() % 256;
  const int green = drawRuntimeRandom() % 256;
  const int red = drawRuntimeRandom() % 256;
  EXPECT_EQ(pattern.strips[0].height, height);
  EXPECT_EQ(pattern.strips[0].blue, static_cast<float>(blue / 255.0 * 0.9));
  EXPECT_EQ(pattern.strips[0].green, static_cast<float>(green / 255.0 * 0.9));
  EXPECT_EQ(pattern.strips[0].red, static_cast<float>(red / 255.0 * 0.9));
  EXPECT_EQ(pattern.strips[1].height, drawRuntimeRandom() % rasterModulus(t) + 4);
}

// Every pattern tiles the target from row 0 without gaps, the last strip reaching row 480.
void expectTiles(const RasterPattern& pattern, int minHeight, int maxHeight) {
  ASSERT_GT(pattern.count, 0);
  int y = 0;
  for (int i = 0; i < pattern.count; ++i) {
    const RasterStrip& s = pattern.strips[i];
    EXPECT_EQ(s.y, y);
    EXPECT_GE(s.height, minHeight);
    EXPECT_LE(s.height, maxHeight);
    for (float channel : {s.red, s.green, s.blue}) {
      EXPECT_GE(channel, 0.0f);
      EXPECT_LE(channel, 0.9f);
    }
    y += s.height;
  }
  EXPECT_LT(pattern.strips[pattern.count - 1].y, 480);
  EXPECT_GE(y, 480);
}

TEST(RasterPattern, StripsCoverTheTargetWithinTheirHeightRange) {
  // At the music's start the modulus is 44: strips 4 to 47 px.
  for (int t = 13700; t < 13700 + 35; t += 7) expectTiles(rasterPattern(t), 4, 47);
  // From 17,700 ms on, strips are 4 to 15 px, and over a few seconds both ends occur.
  int lowest = 1000, highest = 0;
  for (int t = 17700; t < 17700 + 35 * 100; t += 35) {
    const RasterPattern pattern = rasterPattern(t);
    expectTiles(pattern, 4, 15);
    for (int i = 0; i < pattern.count; ++i) {
      lowest = std::min(lowest, pattern.strips[i].height);
      highest = std::max(highest, pattern.strips[i].height);
    }
  }
  EXPECT_EQ(lowest, 4);
  EXPECT_EQ(highest, 15);
}

}  // namespace
