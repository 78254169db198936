// The timed arithmetic of the cube view, box wall and main scene, checked without a GL context.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/graphics_startup.h"
#include "scenes/box_wall.h"
#include "scenes/cube_view.h"
#include "scenes/demo_state.h"
#include "scenes/main_scene.h"

namespace {

// Sets the frame time and kick record for one test and puts the old values back afterwards.
class FrameState : public ::testing::Test {
 protected:
  void SetUp() override {
    savedKicks = kickSync;
    savedMs = elapsedMs;
  }
  void TearDown() override {
    kickSync = savedKicks;
    elapsedMs = savedMs;
  }
  KickSync savedKicks{};
  int32_t savedMs = 0;
};

TEST(CubeKick, SwingAfterAKickAt30000) {
  struct Case {
    int32_t t;
    float expected;
  };
  const Case cases[] = {
      {29999, 0.0f},        {30000, 0.0f},        {30040, 0.99999714f}, {30120, -0.49999571f},
      {30280, 0.24999785f}, {30470, 7.1525574e-07f}, {30471, 0.0f},     {31000, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(cubeKick(c.t, 30000), c.expected) << "t = " << c.t;
}

TEST(CubeKick, GatedBefore23000) {
  // A kick at 22990 is mid-swing at both times; only the later one may send it.
  EXPECT_EQ(cubeKick(22999, 22990), 0.0f);
  EXPECT_GT(cubeKick(23000, 22990), 0.1f);
  // A kick before the swing settled restarts it from the new mark.
  EXPECT_EQ(cubeKick(40100, 40100), 0.0f);
}

TEST(Move, FadesOutBetween35700And38700) {
  EXPECT_EQ(move(0), 1.0f);
  EXPECT_EQ(move(35700), 1.0f);
  EXPECT_EQ(move(38700), 2.861023e-06f);
  EXPECT_EQ(move(38701), 0.0f);
  EXPECT_NEAR(move(37200), 0.5f, 0.01f);
}

TEST_F(FrameState, CubeUniformsFollowTimeAndKicks) {
  struct Case {
    uint32_t neonIndex;
    float red, green, blue;
  };
  // Channels over 256, not 255.
  const Case cases[] = {
      {0, 0.99609375f, 0.4296875f, 0.77734375f},
      {1, 0.40234375f, 0.78125f, 0.99609375f},
      {2, 0.51171875f, 0.95703125f, 0.171875f},
  };
  for (const Case& c : cases) {
    kickSync = KickSync{50000, c.neonIndex};
    elapsedMs = 50040;
    CubeUniforms u = cubeUniforms();
    EXPECT_EQ(u.neon[0], c.red);
    EXPECT_EQ(u.neon[1], c.green);
    EXPECT_EQ(u.neon[2], c.blue);
    EXPECT_EQ(u.time, static_cast<float>(50040 * 0.0001));
    EXPECT_EQ(u.kick, 0.99999714f);
    EXPECT_GT(u.kick2, 0.4f);  // the 60 ms attack of kick2 is two-thirds done
    EXPECT_EQ(u.move, 0.0f);
  }
  // Before any kick the kick2 pulse plays once at the start; kick stays gated.
  kickSync = KickSync{0, 0};
  elapsedMs = 60;
  CubeUniforms start = cubeUniforms();
  EXPECT_EQ(start.kick, 0.0f);
  EXPECT_EQ(start.kick2, 0.99999714f);
  EXPECT_EQ(start.move, 1.0f);
}

TEST(WallGeometry, CheckValues) {
  const WallGeometry g = wallGeometry();
  EXPECT_EQ(g.tanHalfFov, 0.57810766f);
  EXPECT_EQ(g.halfWidth, 3.8540511f);
  EXPECT_EQ(g.halfHeight, 2.8905382f);
  EXPECT_EQ(g.boxWidth, 1.5416205f);
  EXPECT_EQ(g.boxHeight, 1.1562153f);
  EXPECT_EQ(g.boxWidth / 2.0f, 0.77081025f);
  EXPECT_EQ(g.boxHeight / 2.0f, 0.57810766f);
  EXPECT_NEAR(g.lift, 3.0832410, 1e-7);
  EXPECT_NEAR(g.restDepth, 5.7708102, 1e-7);
  EXPECT_EQ(g.sideGrey, 0.50588238f);
  // At rest the front faces tile the view without gaps: column 4 ends at +HW, row 4 at +HH.
  EXPECT_EQ(5.0f * g.boxWidth - g.halfWidth, g.halfWidth);
  EXPECT_FLOAT_EQ(5.0f * g.boxHeight - g.halfHeight, g.halfHeight);
}

TEST(BoxPose, CourseOfOneBox) {
  const WallGeometry g = wallGeometry();
  struct Case {
    int delayEntry;
    int32_t t;
    float fly;     // expected, or -1 for "strictly between 0 and 1"
    float angle;
  };
  const Case cases[] = {
      {0, 18700, 0.0f, 0.0f},         // starts lifting
      {0, 19201, 1.0f, -1.0f},        // fully lifted, turning
      {0, 19450, 1.0f, -1.0f},
      {0, 19951, -1.0f, 180.0f},      // turned, sinking
      {0, 20201, 0.0f, 180.0f},       // back at rest from 20201
      {123, 23619, 0.0f, 0.0f},       // the largest delay starts at 23620
      {123, 25121, 0.0f, 180.0f},     // and is back from 25121
      {3, 18819, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    BoxPose p = boxPose(g, 2, 3, c.delayEntry, c.t);
    if (c.fly < 0.0f) {
      EXPECT_GT(p.fly, 0.0f) << c.delayEntry << " " << c.t;
      EXPECT_LT(p.fly, 1.0f) << c.delayEntry << " " << c.t;
    } else {
      EXPECT_EQ(p.fly, c.fly) << c.delayEntry << " " << c.t;
    }
    if (c.angle < 0.0f) {
      EXPECT_GT(p.angle, 0.0f) << c.delayEntry << " " << c.t;
      EXPECT_LT(p.angle, 180.0f) << c.delayEntry << " " << c.t;
    } else {
      EXPECT_EQ(p.angle, c.angle) << c.delayEntry << " " << c.t;
    }
  }
  // A hair short of the half turn at the end mark itself.
  EXPECT_EQ(boxPose(g, 0, 0, 0, 19950).angle, 0.99999714f * 180.0f);
  EXPECT_NEAR(boxPose(g, 0, 0, 0, 19450).angle, 90.0f, 0.3f);
}

TEST(BoxPose, RestPlacesTheTileGrid) {
  const WallGeometry g = wallGeometry();
  for (int col = 0; col < 5; ++col) {
    for (int row = 0; row < 5; ++row) {
      BoxPose p = boxPose(g, col, row, 60, 0);
      EXPECT_EQ(p.x, static_cast<float>(col) * g.boxWidth - g.halfWidth);
      EXPECT_EQ(p.y, static_cast<float>(row) * g.boxHeight - g.halfHeight);
      EXPECT_EQ(p.z, static_cast<float>(-g.restDepth));
    }
  }
  BoxPose lifted = boxPose(g, 0, 0, 0, 19500);
  EXPECT_EQ(lifted.z, static_cast<float>(g.lift - g.restDepth));
}

TEST(WallFaces, ShownFromTheFirstTurnUntilTheLastBoxHasTurned) {
  // The front faces show until every box has made its half turn, which reaches exactly 180
  // degrees one millisecond after its end mark; the back faces once any box has begun it, one
  // millisecond after its start mark (lifting alone shows no back face).
  int32_t allAtOnce[25] = {};
  int32_t oneLate[25] = {};
  oneLate[4 * 5 + 4] = 123;  // turns 18,950 + 4,920 .. 19,950 + 4,920
  int32_t shipped[25];
  fillWallColumnDelays(shipped);  // first to turn: entry 3; last: entry 120
  struct Case {
    const char* delays;
    const int32_t* entries;
    int32_t t;
    bool front, back;
  };
  const Case cases[] = {
      {"all at once", allAtOnce, 0, true, false},
      {"all at once", allAtOnce, 18800, true, false},  // lifted, not turned
      {"all at once", allAtOnce, 18950, true, false},
      {"all at once", allAtOnce, 18951, true, true},
      {"all at once", allAtOnce, 19950, true, true},
      {"all at once", allAtOnce, 19951, false, true},
      {"all at once", allAtOnce, 200000, false, true},
      {"one late", oneLate, 19951, true, true},
      {"one late", oneLate, 24870, true, true},
      {"one late", oneLate, 24871, false, true},
      {"shipped", shipped, 19070, true, false},
      {"shipped", shipped, 19071, true, true},
      {"shipped", shipped, 24750, true, true},
      {"shipped", shipped, 24751, false, true},
  };
  for (const Case& c : cases) {
    const WallFacesShown shown = wallFacesShown(c.entries, c.t);
    EXPECT_EQ(shown.front, c.front) << c.delays << " at " << c.t;
    EXPECT_EQ(shown.back, c.back) << c.delays << " at " << c.t;
  }
}

TEST(MainSceneTiming, LogoGlintAndTitle) {
  EXPECT_EQ(logoAlpha(29700), 0.0f);
  EXPECT_EQ(logoAlpha(30501), 1.0f);
  EXPECT_EQ(logoTop(35700), 103.0f);
  EXPECT_NEAR(logoTop(36700), 70.4, 0.05);
  EXPECT_EQ(logoTop(37701), 38.0f);
  EXPECT_EQ(glintTop(0), -69.0f);
  EXPECT_EQ(glintTop(35700), -69.0f);
  EXPECT_EQ(glintTop(38701), 269.0f);
  // Halfway through each slide or fade the ramp is (1 - cos(3.145 / 2)) / 2 = 0.5008518.
  EXPECT_NEAR(glintTop(37200), 269.0 - 338.0 * (1.0 - 0.5008518), 1e-3);
  EXPECT_EQ(glowAlpha(29000), 0.0);
  // The glow follows sin(0.005 t): highest near t = 100 pi + k 400 pi, scaled by the logo's alpha.
  EXPECT_NEAR(glowAlpha(31730), 0.82, 1e-3);
  EXPECT_NEAR(glowAlpha(32358), 0.0, 1e-3);

  struct Case {
    int32_t t;
    float expected;
  };
  const Case title[] = {
      {24700, 0.0f}, {25701, 0.8f}, {27700, 0.8f}, {28701, 0.0f}, {10000, 0.0f},
      {25700, 0.8f * 0.99999714f},
  };
  for (const Case& c : title) EXPECT_EQ(titleAlpha(c.t), c.expected) << c.t;
  EXPECT_NEAR(titleAlpha(25200), 0.8 * 0.5008518, 1e-6);
  EXPECT_NEAR(titleAlpha(28200), 0.8 * (1.0 - 0.5008518), 1e-6);
}

TEST(MainSceneTiming, SweepLinesTruncateTowardZero) {
  struct Case {
    int32_t t;
    int topEnd, bottomStart;
  };
  const Case cases[] = {
      {0, 0, 640}, {2000, 0, 640}, {3500, 320, 319}, {5001, 640, 0}, {60000, 640, 0},
  };
  for (const Case& c : cases) {
    SweepLines s = sweepLines(c.t);
    EXPECT_EQ(s.topEnd, c.topEnd) << c.t;
    EXPECT_EQ(s.bottomStart, c.bottomStart) << c.t;
  }
}

}  // namespace
