#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gfx/demo_resources.h"
#include "tests/gfx/literal_programs.h"
#include "tests/gfx/shader_reference.h"
#include "tests/support/gl_test_support.h"

namespace {
constexpr int viewWidth = 250;
constexpr int viewHeight = 190;

TestImage renderCubeWith(GLuint program, const CubeUniforms& u) {
  setUniform1f(program, "time", u.time);
  setUniform1f(program, "kick", u.kick);
  setUniform1f(program, "move", u.move);
  setUniform1f(program, "kick2", u.kick2);
  setUniform3f(program, "neon", u.neon.x, u.neon.y, u.neon.z);
  static TestTarget target = createTestTarget(viewWidth, viewHeight);
  bindTestTarget(target);
  clearBoundFramebuffer(0, 0, 0, 1);  // the pass clears to opaque black; misses must overwrite it
  drawProgramOverTarget(target, program, 0);
  return readTestTarget(target);
}

TestImage renderCube(const CubeUniforms& u) { return renderCubeWith(demoResources.cubeProgram, u); }

struct Bounds {
  int minX = 1 << 20;
  int minY = 1 << 20;
  int maxX = -1;
  int maxY = -1;
  int count = 0;
};

// Extent of the covered pixels, in window coordinates (origin bottom left).
Bounds coveredBounds(const TestImage& image) {
  Bounds b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.atGl(x, y).a == 0) continue;
      b.minX = std::min(b.minX, x);
      b.maxX = std::max(b.maxX, x);
      b.minY = std::min(b.minY, y);
      b.maxY = std::max(b.maxY, y);
      ++b.count;
    }
  }
  return b;
}
}  // namespace

TEST_F(GlTest, CubeAtRestIsCentredOnPixel140And94AndMissesAreTransparentBlack) {
  const TestImage image = renderCube({0, 0, 0, 0, {1, 1, 1}});
  const Bounds b = coveredBounds(image);
  ASSERT_GT(b.count, 1000);
  EXPECT_NEAR((b.minX + b.maxX) / 2.0, 140.0, 1.0);
  EXPECT_NEAR((b.minY + b.maxY) / 2.0, 94.0, 1.0);
  // The whole object fits the view with room to spare on every side.
  EXPECT_GT(b.minX, 0);
  EXPECT_LT(b.maxX, viewWidth - 1);
  EXPECT_GT(b.minY, 0);
  EXPECT_LT(b.maxY, viewHeight - 1);

  int wrong = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const uint8_t* p = &image.rgba[i];
    const bool miss = p[3] == 0 && p[0] == 0 && p[1] == 0 && p[2] == 0;
    if (!miss && p[3] != 255) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "pixels that are neither a hit (alpha 1) nor transparent black";
}

// Every pixel against the CPU evaluation of the march, shading, shadow, highlight and glow. The
// two evaluate in different orders of float operations, so rays that graze the hit distance may
// fall differently; those are few.
TEST_F(GlTest, CubeMatchesTheCpuEvaluationOfItsFormulas) {
  const CubeUniforms cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, {1, 1, 1}},
      {0.37f, 0.6f, 0.1f, 1.0f, {0.40234375f, 0.78125f, 0.99609375f}},
      {1.234f, -0.5f, 0.0f, 0.5f, {0.99609375f, 0.4296875f, 0.77734375f}},
  };
  for (const CubeUniforms& u : cases) {
    const TestImage image = renderCube(u);
    int coverageMismatches = 0;
    int colourMismatches = 0;
    int hits = 0;
    for (int y = 0; y < viewHeight; ++y) {
      for (int x = 0; x < viewWidth; ++x) {
        const Colour want = referenceCubePixel(u, x + 0.5f, y + 0.5f);
        const TestPixel got = image.atGl(x, y);
        if ((want.a > 0) != (got.a > 0)) {
          ++coverageMismatches;
          continue;
        }
        if (want.a == 0) continue;
        ++hits;
        if (std::abs(got.r - toByte(want.r)) > 3 || std::abs(got.g - toByte(want.g)) > 3 ||
            std::abs(got.b - toByte(want.b)) > 3)
          ++colourMismatches;
      }
    }
    SCOPED_TRACE(testing::Message() << "time " << u.time << " kick " << u.kick << " move " << u.move);
    EXPECT_GT(hits, 1000);
    EXPECT_LE(coverageMismatches, viewWidth * viewHeight / 500);
    EXPECT_LE(colourMismatches, hits / 100);
  }
}

TEST_F(GlTest, CubeGlowNeedsKick2AndFollowsNeon) {
  const TestImage red = renderCube({0.2f, 0, 0, 0, {1, 0, 0}});
  const TestImage green = renderCube({0.2f, 0, 0, 0, {0, 1, 0}});
  EXPECT_EQ(red.rgba, green.rgba) << "kick2 0 must show no glow whatever neon is";

  const TestImage glowing = renderCube({0.2f, 0, 0, 1, {1, 0, 0}});
  int redder = 0;
  int greener = 0;
  for (size_t i = 0; i < glowing.rgba.size(); i += 4) {
    redder += glowing.rgba[i] > red.rgba[i];
    greener += glowing.rgba[i + 1] > red.rgba[i + 1];
  }
  EXPECT_GT(redder, 1000);
  EXPECT_EQ(greener, 0);
}

TEST_F(GlTest, CubeMovesWithKickAndSlidesOutWithMove) {
  const Bounds rest = coveredBounds(renderCube({0, 0, 0, 0, {1, 1, 1}}));
  const Bounds kicked = coveredBounds(renderCube({0, 1, 0, 0, {1, 1, 1}}));
  EXPECT_LT(kicked.minX + kicked.maxX, rest.minX + rest.maxX) << "a kick pushes the object towards smaller x";
  const Bounds moved = coveredBounds(renderCube({0, 0, 0.1f, 0, {1, 1, 1}}));
  EXPECT_GT(moved.minX + moved.maxX, rest.minX + rest.maxX) << "move slides the object towards larger x";
  EXPECT_EQ(coveredBounds(renderCube({0, 0, 1, 0, {1, 1, 1}})).count, 0);
}

// Against the cube written out step by step, built on the same driver: every pixel, covered or
// not and its colour, is the same. The cases turn the box's corners towards the edges of its
// outline, push it with the kick, slide it half out and light the glow.
TEST_F(GlTest, CubeEqualsTheLiteralProgramBitForBit) {
  const GLuint literal = literalCubeProgram();
  ASSERT_NE(literal, 0u);
  const CubeUniforms cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, {1, 1, 1}},
      {0.0604f, 0.0f, 0.0f, 0.0f, {1, 1, 1}},
      {0.37f, 0.6f, 0.1f, 1.0f, {0.40234375f, 0.78125f, 0.99609375f}},
      {1.234f, -0.5f, 0.0f, 0.5f, {0.99609375f, 0.4296875f, 0.77734375f}},
      {2.71f, 1.0f, 0.0f, 1.0f, {0.51171875f, 0.95703125f, 0.171875f}},
      {0.93f, 0.2f, 0.25f, 0.8f, {1, 0, 1}},
  };
  for (const CubeUniforms& u : cases) {
    const TestImage want = renderCubeWith(literal, u);
    const TestImage got = renderCube(u);
    int coverage = 0;
    int colour = 0;
    int hits = 0;
    for (size_t i = 0; i < want.rgba.size(); i += 4) {
      hits += want.rgba[i + 3] != 0;
      if ((want.rgba[i + 3] != 0) != (got.rgba[i + 3] != 0)) {
        ++coverage;
      } else if (std::memcmp(&want.rgba[i], &got.rgba[i], 4) != 0) {
        ++colour;
      }
    }
    SCOPED_TRACE(testing::Message() << "time " << u.time << " kick " << u.kick << " move " << u.move << " kick2 "
                                    << u.kick2);
    EXPECT_GT(hits, 1000);
    EXPECT_EQ(coverage, 0) << "pixels covered by one program only";
    EXPECT_EQ(colour, 0) << "covered pixels of another colour";
  }
}
