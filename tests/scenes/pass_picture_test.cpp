// The pictures of the cube view, the cube inset of the main scene and the box wall, each taken
// from a whole frame and compared bit for bit with a literal drawing of the same pass made here
// on the same driver from the same inputs.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/demo_state.h"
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
  ASSERT_TRUE(composeFrameAt(t));
}

class PassPictures : public GlTest {
 protected:
  void TearDown() override { setTestFrameState(0, {0, 0}, false, 0); }
};

TEST_F(PassPictures, CubeViewIsTheCubeProgramOverTheWholeTarget) {
  struct Case {
    int32_t t;
    KickSync kick;
    CubeInputs expected;
  };
  const float swingEnd = smoothRamp(37180.0f, 37370.0f, 37200.0f);
  const Case cases[] = {
      // The swing and the glow have died down; the cube rests in the middle of its view.
      {30001, {29000, 0}, {static_cast<float>(30001 * 0.0001), 0.0f, 0.0f, 1.0f, {255 / 256.0f, 110 / 256.0f, 199 / 256.0f}}},
      // At the top of the swing, two thirds up the glow's attack.
      {30040, {30000, 1}, {static_cast<float>(30040 * 0.0001), 0.99999714f, smoothRamp(30000.0f, 30060.0f, 30040.0f), 1.0f,
                           {103 / 256.0f, 200 / 256.0f, 255 / 256.0f}}},
      // Half-way out of the view, the swing settling and the glow fading.
      {37200, {36900, 2}, {static_cast<float>(37200 * 0.0001), static_cast<float>(0.25 - 0.25 * swingEnd),
                           static_cast<float>(1.0 - smoothRamp(36960.0f, 37900.0f, 37200.0f)),
                           static_cast<float>(1.0 - smoothRamp(35700.0f, 38700.0f, 37200.0f)),
                           {131 / 256.0f, 245 / 256.0f, 44 / 256.0f}}},
  };
  static const TestTarget reference = createTestTarget(250, 190);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    composeAt(c.t, c.kick);
    const TestImage pass = readTexture(demoResources.cubeViewTexture, 250, 190);
    drawReferenceCubeView(reference, c.expected);
    EXPECT_EQ(differingPixels(pass, readTestTarget(reference), {0, 0, 250, 190}), 0);
  }
}

TEST_F(PassPictures, CubeInsetSitsUprightInTheLowerRightOfTheBackdrop) {
  // Before the title and the logo fade in, and with the background's kick spent, the band from
  // below the upper fade to above the lower one holds only the backdrop and the inset.
  static const TestTarget reference = createTestTarget(640, 480);
  for (int32_t t : {21000, 23300}) {
    SCOPED_TRACE(t);
    composeAt(t, {t - 1000, 1});
    const TestImage scene = readTexture(demoResources.mainSceneTexture, 640, 480);
    drawReferenceBackdropAndInset(reference, t, 0.0f, demoResources.cubeViewTexture);
    EXPECT_EQ(differingPixels(scene, readTestTarget(reference), {0, 68, 640, 414}), 0);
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
