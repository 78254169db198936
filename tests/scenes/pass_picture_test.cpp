// The pictures of the cube view, the cube inset of the main scene and the box wall, each taken
// from a whole frame and compared bit for bit with a literal drawing of the same pass made here
// on the same driver from the same inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "scenes/demo_state.h"
#include "gfx/demo_resources.h"
#include "scenes/compose_frame.h"
#include "scenes/timeline_curves.h"
#include "tests/scenes/pass_reference.h"
#include "tests/support/gl_test_support.h"

namespace {

struct Area {
  int left, top, right, bottom;  // screen coordinates, right and bottom exclusive
};

// Counts the pixels of `area` that differ in any channel, alpha included, and names the first few.
int differingPixels(const TestImage& got, const TestImage& want, Area area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const TestPixel p = got.at(x, y), q = want.at(x, y);
      if (p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) continue;
      if (++count <= 4) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << p.r << " " << p.g << " " << p.b << " " << p.a
                      << ", the reference " << q.r << " " << q.g << " " << q.b << " " << q.a;
      }
    }
  }
  const int total = (area.right - area.left) * (area.bottom - area.top);
  if (count) std::printf("%d of %d pixels differ (%.1f %%)\n", count, total, 100.0 * count / total);
  return count;
}

// Runs the whole frame chain at t and leaves the frame's render textures filled.
void composeAt(int32_t t, KickSync kick) {
  setTestFrameState(t, kick);
  ASSERT_TRUE(composeAllPassesAt(t));
}

class PassPictures : public GlTest {
 protected:
  void TearDown() override { setTestFrameState(0, {0, 0}, false, 0); }
};

// A frame's time and kick record, and the cube program's inputs worked out for them.
struct CubeCase {
  int32_t t;
  KickSync kick;
  CubeInputs cube;
};

// The inputs at t: ten seconds to the time unit, and the neon channels over 256, not 255.
CubeInputs cubeInputs(int32_t t, float kick, float kick2, float move, const int (&neon)[3]) {
  const float time = static_cast<float>(t * 0.0001);
  return {time, kick, kick2, move, {neon[0] / 256.0f, neon[1] / 256.0f, neon[2] / 256.0f}};
}

const int pink[3] = {255, 110, 199};
const int blue[3] = {103, 200, 255};
const int green[3] = {131, 245, 44};

TEST_F(PassPictures, CubeViewIsTheCubeProgramOverTheWholeTarget) {
  const double swingEnd = smoothRamp(37180.0f, 37370.0f, 37200.0f);
  const CubeCase cases[] = {
      // Before the slide the cube waits outside its view, even at the top of a kick's swing.
      {30040, {30000, 0}, cubeInputs(30040, 0.99999714f, smoothRamp(30000.0f, 30060.0f, 30040.0f), 1.0f, pink)},
      // Half-way in, the swing settling and the glow fading.
      {37200, {36900, 2},
       cubeInputs(37200, static_cast<float>(0.25 - 0.25 * swingEnd),
                  static_cast<float>(1.0 - smoothRamp(36960.0f, 37900.0f, 37200.0f)),
                  static_cast<float>(1.0 - smoothRamp(35700.0f, 38700.0f, 37200.0f)), green)},
      // All in, at the top of the swing, two thirds up the glow's attack.
      {40040, {40000, 1}, cubeInputs(40040, 0.99999714f, smoothRamp(40000.0f, 40060.0f, 40040.0f), 0.0f, blue)},
      // At rest in the middle of its view.
      {56200, {50000, 0}, cubeInputs(56200, 0.0f, 0.0f, 0.0f, pink)},
  };
  static const TestTarget reference = createTestTarget(250, 190);
  for (const CubeCase& c : cases) {
    SCOPED_TRACE(c.t);
    composeAt(c.t, c.kick);
    const TestImage pass = readTexture(demoResources.cubeViewTexture, 250, 190);
    drawReferenceCubeView(reference, c.cube);
    EXPECT_EQ(differingPixels(pass, readTestTarget(reference), {0, 0, 250, 190}), 0);
  }
}

TEST_F(PassPictures, MainSceneShowsTheCubeInsetUprightAtTheLowerRightInsideTheLetterbox) {
  // Page boundaries of the greetings, where every letter is at alpha 0: one while the envelopes
  // of a kick 400 ms before are still falling, one at the peak of a kick 60 ms before (the logo
  // flashes half a step of white, the backdrop zooms), one long after. The title is long gone;
  // the frame holds only the backdrop, logo, glow, glint bar, the inset, which shows a cube view
  // drawn here, and the letterbox with its finished sweep lines.
  const double swingEnd = smoothRamp(56080.0f, 56270.0f, 56200.0f);
  const double swingBack = smoothRamp(56180.0f, 56260.0f, 56200.0f);
  const CubeCase cases[] = {
      {56200, {55800, 1},
       cubeInputs(56200, static_cast<float>(0.25 - 0.25 * swingEnd),
                  static_cast<float>(1.0 - smoothRamp(55860.0f, 56800.0f, 56200.0f)), 0.0f, blue)},
      {56200, {56140, 0},
       cubeInputs(56200, static_cast<float>(1.0 - 1.5 * swingBack), smoothRamp(56140.0f, 56200.0f, 56200.0f),
                  0.0f, pink)},
      {76200, {70000, 2}, cubeInputs(76200, 0.0f, 0.0f, 0.0f, green)},
  };
  static const TestTarget cubeView = createCubeViewTestTarget();
  static const TestTarget reference = createTestTarget(640, 480);
  for (const CubeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " ms, kick at " << c.kick.lastKickMs);
    composeAt(c.t, c.kick);
    const TestImage scene = readTexture(demoResources.mainSceneTexture, 640, 480);
    const float glow = static_cast<float>(0.82 * (std::sin(0.005 * c.t) + 1.0) / 2.0);
    const MainSceneInputs inputs = {c.t, static_cast<float>(kickPulse(640)),
                                    static_cast<float>(0.5 * kickPulse(420)), glow};
    drawReferenceCubeView(cubeView, c.cube);
    drawReferenceRestingMainScene(reference, inputs, cubeView.texture);
    EXPECT_EQ(differingPixels(scene, readTestTarget(reference), {0, 0, 640, 480}), 0);
  }
}

TEST_F(PassPictures, WallIsItsTwentyFiveBoxesAtEveryStageOfTheTurn) {
  static const TestTarget reference = createDepthTestTarget();
  // Flat on the boot screen; the first boxes lifting; many boxes in the air, turned part-way
  // (22,570 ms: the middle box shows its side); the last ones settling; flat on the main scene.
  for (int32_t t : {18000, 19300, 20500, 21500, 22570, 24000, 25200}) {
    SCOPED_TRACE(t);
    composeAt(t, {t - 300, 1});
    const TestImage wall = readTexture(demoResources.wallTexture, 640, 480);
    drawReferenceWall(reference, t, demoResources.wallColumnDelays, demoResources.bootScreenTexture,
                      demoResources.mainSceneTexture);
    EXPECT_EQ(differingPixels(wall, readTestTarget(reference), {0, 0, 640, 480}), 0);
  }
}

}  // namespace
