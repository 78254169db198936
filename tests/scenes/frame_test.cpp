// Whole frames at exact times and kick states, probed in the offscreen targets and on the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gfx/demo_resources.h"
#include "platform/platform.h"
#include "scenes/compose_frame.h"
#include "scenes/cube_view.h"
#include "scenes/demo_state.h"
#include "scenes/timeline_curves.h"
#include "tests/support/gl_test_support.h"

namespace {

struct Frame {
  TestImage window, wall, mainScene, bootScreen;
};

Frame renderFrame(int32_t ms, KickSync kick = {0, 0}, bool quit = false, int32_t quitMs = 0) {
  setTestFrameState(ms, kick, quit, quitMs);
  EXPECT_TRUE(composeAllPassesAt(ms)) << "frame at " << ms << " was not drawn";
  Frame f;
  f.window = readWindow();
  f.wall = readTexture(demoResources.wallTexture, 640, 480);
  f.mainScene = readTexture(demoResources.mainSceneTexture, 640, 480);
  f.bootScreen = readTexture(demoResources.bootScreenTexture, 640, 480);
  setTestFrameState(0, {0, 0}, false, 0);
  return f;
}

int maxChannel(const TestImage& image) {
  int most = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      TestPixel p = image.at(x, y);
      most = std::max(most, std::max(p.r, std::max(p.g, p.b)));
    }
  }
  return most;
}

// Mean of one channel (0 red, 1 green, 2 blue) over the rectangle [x0, x1) x [y0, y1).
double meanChannel(const TestImage& image, int channel, int x0, int y0, int x1, int y1) {
  double sum = 0.0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      TestPixel p = image.at(x, y);
      sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
    }
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

// Mean absolute difference of two pictures over a grid of probe points inside a margin.
double meanDifference(const TestImage& a, const TestImage& b) {
  double sum = 0.0;
  int count = 0;
  for (int y = 8; y < 472; y += 7) {
    for (int x = 8; x < 632; x += 7) {
      TestPixel p = a.at(x, y), q = b.at(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      count += 3;
    }
  }
  return sum / count;
}

void expectPixelNear(const TestImage& image, int x, int y, TestPixel expected, int tolerance) {
  TestPixel p = image.at(x, y);
  EXPECT_NEAR(p.r, expected.r, tolerance) << "at (" << x << ", " << y << ")";
  EXPECT_NEAR(p.g, expected.g, tolerance) << "at (" << x << ", " << y << ")";
  EXPECT_NEAR(p.b, expected.b, tolerance) << "at (" << x << ", " << y << ")";
}

constexpr TestPixel black = {0, 0, 0, 255};
constexpr TestPixel white = {255, 255, 255, 255};
constexpr TestPixel lineColour = {119, 135, 129, 255};
constexpr TestPixel desktopBlue = {51, 85, 119, 255};
constexpr TestPixel red = {255, 0, 0, 255};

using FrameTest = GlTest;

TEST_F(FrameTest, BlackBefore2000ThenTheDiskScreen) {
  for (int32_t ms : {0, 1000, 1999}) {
    Frame f = renderFrame(ms);
    EXPECT_LE(maxChannel(f.wall), 1) << ms;
    // Through the CRT only the faint scan-line term can light a pixel.
    EXPECT_LE(maxChannel(f.window), 14) << ms;
  }
  Frame disk = renderFrame(3000);
  expectPixelNear(disk.wall, 30, 30, white, 2);
  expectPixelNear(disk.window, 320, 60, white, 40);
}

TEST_F(FrameTest, BoxMidTurnShowsAGreySide) {
  // The middle box (delay entry 78) is lifted and half-way through its turn at 22,570 ms: its side,
  // lit head-on, fills the middle of the picture with grey 129/255 x 1.2.
  Frame f = renderFrame(22570);
  for (TestPixel p : {f.wall.at(320, 240), f.wall.at(300, 220), f.wall.at(340, 260)}) {
    EXPECT_NEAR(p.r, 155, 6);
    EXPECT_NEAR(p.g, 155, 6);
    EXPECT_NEAR(p.b, 155, 6);
  }
}

TEST_F(FrameTest, OnlyTheMainSceneFrom25121) {
  for (int32_t ms : {25121, 30000, 61000}) {
    Frame f = renderFrame(ms, {ms - 300, 1});
    EXPECT_LT(meanDifference(f.wall, f.mainScene), 3.0) << ms;
    EXPECT_GT(meanDifference(f.wall, f.bootScreen), 20.0) << ms;
  }
  // Before the first box moves the wall is the boot screen.
  Frame boot = renderFrame(18000, {17700, 2});
  // The strips' sharp edges cost a little more in the resampling of the wall.
  EXPECT_LT(meanDifference(boot.wall, boot.bootScreen), 5.0);
}

TEST_F(FrameTest, LetterboxBarsAndSweepingLines) {
  Frame f = renderFrame(30000);
  const TestImage& m = f.mainScene;
  for (int x = 1; x < 639; x += 13) {
    for (int y : {0, 30, 59}) expectPixelNear(m, x, y, black, 0);
    expectPixelNear(m, x, 60, lineColour, 1);
    expectPixelNear(m, x, 61, black, 1);
    expectPixelNear(m, x, 420, lineColour, 1);
    for (int y : {421, 450, 479}) expectPixelNear(m, x, y, black, 0);
  }
  // Between the bars the background shows.
  EXPECT_GT(meanChannel(m, 1, 0, 100, 380, 220), 10.0);

  // Half-way through the sweep the top line ends at x 320 and the bottom one starts at x 319.
  Frame half = renderFrame(3500);
  expectPixelNear(half.mainScene, 318, 60, lineColour, 1);
  expectPixelNear(half.mainScene, 325, 60, black, 0);
  expectPixelNear(half.mainScene, 320, 420, lineColour, 1);
  expectPixelNear(half.mainScene, 314, 420, black, 0);
}

TEST_F(FrameTest, LogoGlintAndTitleTiming) {
  // The logo's quad covers x 51..589 and y 103..368 before it rises; compare its left part, clear
  // of the cube inset, with the same place before the logo fades in.
  Frame before = renderFrame(29000);
  Frame shown = renderFrame(31730);  // logo opaque, glow at its brightest
  const double logoGain = meanChannel(shown.mainScene, 0, 60, 110, 380, 220) -
                          meanChannel(before.mainScene, 0, 60, 110, 380, 220);
  // Below the logo only the background changes between the two times.
  const double backgroundGain = meanChannel(shown.mainScene, 0, 60, 372, 380, 412) -
                                meanChannel(before.mainScene, 0, 60, 372, 380, 412);
  std::printf("logo gain %.1f, background gain %.1f\n", logoGain, backgroundGain);
  EXPECT_GT(logoGain - backgroundGain, 8.0);

  // The glint bar waits behind the top bar, then rests at x 0..17, y 269..393.
  Frame waiting = renderFrame(35000);
  Frame resting = renderFrame(38701);
  const double glintWaiting = meanChannel(waiting.mainScene, 0, 2, 280, 15, 380) -
                              meanChannel(waiting.mainScene, 0, 22, 280, 35, 380);
  const double glintResting = meanChannel(resting.mainScene, 0, 2, 280, 15, 380) -
                              meanChannel(resting.mainScene, 0, 22, 280, 35, 380);
  std::printf("glint %.1f -> %.1f\n", glintWaiting, glintResting);
  EXPECT_GT(glintResting - glintWaiting, 10.0);

  // The title's glyphs (from x 208, rows 246..257) show from 24,700 to 28,700 ms; left of the
  // cube inset, compared with the rows just below them.
  auto titleGain = [](const Frame& f) {
    return meanChannel(f.mainScene, 0, 210, 246, 385, 258) - meanChannel(f.mainScene, 0, 210, 262, 385, 274);
  };
  Frame beforeTitle = renderFrame(24600);
  Frame title = renderFrame(26500);
  Frame afterTitle = renderFrame(28800);
  std::printf("title %.1f, %.1f, %.1f\n", titleGain(beforeTitle), titleGain(title), titleGain(afterTitle));
  EXPECT_GT(titleGain(title) - titleGain(beforeTitle), 15.0);
  EXPECT_GT(titleGain(title) - titleGain(afterTitle), 15.0);
}

TEST_F(FrameTest, ExitScreenCoversTheTurnedWall) {
  Frame shownFrame = renderFrame(31600, {30000, 0}, true, 30500);
  for (const TestImage* image : {&shownFrame.mainScene, &shownFrame.wall}) {
    expectPixelNear(*image, 300, 300, black, 3);
    expectPixelNear(*image, 320, 30, black, 3);
    expectPixelNear(*image, 22, 100, red, 8);     // left edge of the frame
    expectPixelNear(*image, 40, 80, black, 3);    // inside the frame
  }
  // On whole seconds the frame is hidden.
  Frame hiddenFrame = renderFrame(32000, {30000, 0}, true, 30500);
  expectPixelNear(hiddenFrame.wall, 22, 100, black, 3);
}

TEST_F(FrameTest, QuitBeforeTheTurnKeepsTheBootScreen) {
  Frame f = renderFrame(12000, {0, 0}, true, 10000);
  // The exit screen went into the main scene, which no box shows yet.
  expectPixelNear(f.mainScene, 5, 5, black, 0);
  expectPixelNear(f.bootScreen, 5, 5, desktopBlue, 1);
  expectPixelNear(f.wall, 5, 5, desktopBlue, 2);
  EXPECT_LT(meanDifference(f.wall, f.bootScreen), 3.0);
}

TEST_F(FrameTest, QuitTimerDrawsUpToThreeSecondsAfterTheRequest) {
  setTestFrameState(23000, {0, 0}, true, 20000);
  EXPECT_TRUE(composeAllPassesAt(23000));
  EXPECT_FALSE(composeAllPassesAt(23001));
  setTestFrameState(0, {0, 0}, false, 0);
}

TEST_F(FrameTest, PassesLeaveTheStateTheNextOneRelieson) {
  setTestFrameState(40000, {39950, 1});
  renderCubeView();
  GLint framebuffer = -1, frontFace = 0, program = -1, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(frontFace, GL_CCW);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  ASSERT_TRUE(composeAllPassesAt(40000));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(frontFace, GL_CW);
  EXPECT_EQ(program, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // The lighting set-up of the main scene stays for the wall of the next frame.
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  setTestFrameState(0, {0, 0}, false, 0);
}

TEST_F(FrameTest, UniformsCarryTimeAndKicks) {
  auto getUniform = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platformGetGlProcAddress("glGetUniformfv"));
  ASSERT_NE(getUniform, nullptr);
  auto uniform = [&](GLuint program, GLint location) {
    float v[3] = {-1.0f, -1.0f, -1.0f};
    getUniform(program, location, v);
    return v[0];
  };
  const KickSync kick = {41000, 2};
  const int32_t ms = 41030;
  setTestFrameState(ms, kick);
  ASSERT_TRUE(composeAllPassesAt(ms));
  const CubeUniforms expected = cubeUniforms();
  const float background = static_cast<float>(kickPulse(640));
  const float crt = static_cast<float>(0.5 * kickPulse(420));
  setTestFrameState(0, {0, 0}, false, 0);

  const DemoResources& r = demoResources;
  EXPECT_EQ(uniform(r.cubeProgram, r.cubeTimeLocation), expected.time);
  EXPECT_EQ(uniform(r.cubeProgram, r.cubeKickLocation), expected.kick);
  EXPECT_EQ(uniform(r.cubeProgram, r.cubeKick2Location), expected.kick2);
  EXPECT_EQ(uniform(r.cubeProgram, r.cubeMoveLocation), 0.0f);
  float neon[3] = {};
  getUniform(r.cubeProgram, r.cubeNeonLocation, neon);
  EXPECT_EQ(neon[0], 0.51171875f);
  EXPECT_EQ(neon[1], 0.95703125f);
  EXPECT_EQ(neon[2], 0.171875f);
  EXPECT_EQ(uniform(r.backgroundProgram, r.backgroundTimeLocation), ms * 0.0001f);
  EXPECT_EQ(uniform(r.backgroundProgram, r.backgroundKickLocation), background);
  // The CRT pass draws with the program that reads the vignette map.
  ASSERT_NE(r.crtMappedProgram, 0u);
  EXPECT_EQ(uniform(r.crtMappedProgram, r.crtMappedTimeLocation), static_cast<float>(ms * 0.001));
  EXPECT_EQ(uniform(r.crtMappedProgram, r.crtMappedKickLocation), crt);
  // Half-way up the 60 ms attack, so the pulses are neither 0 nor 1.
  EXPECT_GT(background, 0.3f);
  EXPECT_LT(background, 0.7f);
}

}  // namespace
