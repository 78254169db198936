#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/demo_resources.h"
#include "tests/gfx/literal_programs.h"
#include "tests/gfx/shader_reference.h"
#include "gfx/texture_object.h"
#include "tests/support/gl_test_support.h"

namespace {
// A texture of the given pixels (rows in GL order, row 0 at t = 0) with the given filter and wrap.
GLuint makeTexture(const TestImage& image, GLenum filter, GLenum wrap) {
  GLuint texture = createTextureObject(static_cast<GLint>(filter), static_cast<GLint>(wrap));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return texture;
}

TestImage imageOf(int width, int height, auto pixel) {
  TestImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TestPixel p = pixel(x, y);
      uint8_t* out = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      out[0] = static_cast<uint8_t>(p.r);
      out[1] = static_cast<uint8_t>(p.g);
      out[2] = static_cast<uint8_t>(p.b);
      out[3] = static_cast<uint8_t>(p.a);
    }
  }
  return image;
}

int channel(const TestPixel& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a; }
float channel(const Colour& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a; }

void drawFxaa(const TestTarget& target, GLuint source, GLuint program, float r, float g, float b, float a) {
  bindTestTarget(target);
  glDisable(GL_BLEND);
  drawTestQuad(program, source, 0, 0, 250, 190, r, g, b, a);
}

// A swung, glowing cube view in a linear-filtered target, as the main scene samples it: edges
// against the transparent surround for the anti-aliasing to work on.
const TestTarget& glowingCubeView() {
  static TestTarget cube = createTestTarget(250, 190);
  const GLuint program = demoResources.cubeProgram;
  setUniform1f(program, "time", 0.41f);
  setUniform1f(program, "kick", 0.3f);
  setUniform1f(program, "move", 0.0f);
  setUniform1f(program, "kick2", 1.0f);
  setUniform3f(program, "neon", 0.51171875f, 0.95703125f, 0.171875f);
  drawProgramOverTarget(cube, program, 0);
  glBindTexture(GL_TEXTURE_2D, cube.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return cube;
}

// The anti-aliasing steps on the CPU, sampling like a linear, clamped render texture.
Colour referenceFxaa(const TestImage& source, float u, float v, Colour vertexColour) {
  const float ox = 1.0f / 250.0f;
  const float oy = 1.0f / 190.0f;
  auto rgb = [&](float s, float t) { return sampleLinearClamped(source, s, t); };
  auto luma = [](const Colour& c) { return c.r * 0.299f + c.g * 0.587f + c.b * 0.114f; };
  const Colour nw = rgb(u - ox, v - oy), ne = rgb(u + ox, v - oy), sw = rgb(u - ox, v + oy), se = rgb(u + ox, v + oy);
  const Colour m = rgb(u, v);
  const float alpha = (nw.a + ne.a + sw.a + se.a + 4.0f * m.a) / 8.0f;
  const float lNW = luma(nw), lNE = luma(ne), lSW = luma(sw), lSE = luma(se), lM = luma(m);
  const float lumaMin = std::min({lM, lNW, lNE, lSW, lSE});
  const float lumaMax = std::max({lM, lNW, lNE, lSW, lSE});
  float dirX = -((lNW + lNE) - (lSW + lSE));
  float dirY = (lNW + lSW) - (lNE + lSE);
  const float dirReduce = std::max((lNW + lNE + lSW + lSE) * (0.25f * 0.125f), 1.0f / 128.0f);
  const float rcpDirMin = 1.0f / (std::min(std::fabs(dirX), std::fabs(dirY)) + dirReduce);
  dirX = std::clamp(dirX * rcpDirMin, -8.0f, 8.0f) * ox;
  dirY = std::clamp(dirY * rcpDirMin, -8.0f, 8.0f) * oy;
  auto along = [&](float f) { return rgb(u + dirX * f, v + dirY * f); };
  const Colour a1 = along(1.0f / 3.0f - 0.5f), a2 = along(2.0f / 3.0f - 0.5f);
  const Colour b1 = along(-0.5f), b2 = along(0.5f);
  const Colour rgbA = {0.5f * (a1.r + a2.r), 0.5f * (a1.g + a2.g), 0.5f * (a1.b + a2.b), 0};
  const Colour rgbB = {rgbA.r * 0.5f + 0.25f * (b1.r + b2.r), rgbA.g * 0.5f + 0.25f * (b1.g + b2.g),
                       rgbA.b * 0.5f + 0.25f * (b1.b + b2.b), 0};
  const float lumaB = luma(rgbB);
  const Colour pick = (lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB;
  return {pick.r * vertexColour.r, pick.g * vertexColour.g, pick.b * vertexColour.b, alpha * vertexColour.a};
}

// Background for the pixel at window position (x, y) (pixel centre), sampling the tile nearest
// and repeating, as the name tile is.
Colour referenceBackground(const TestImage& tile, float time, float kick, float x, float y) {
  auto compute = [&](float px, float py) {
    const float zoom = 1.0f - 0.1f * kick;
    px = (px - 0.5f) * zoom;
    py = (py - 0.5f) * zoom;
    const float rd = std::sqrt(px * px + py * py);
    const float ru = rd * (1.0f + 1.9f * rd * rd);
    px = px / rd * ru + 0.5f;
    py = py / rd * ru + 0.5f;
    const float a = 3.14159f / 4.0f;
    const float turnedX = px * std::cos(a) - py * std::sin(a);
    const float turnedY = py * std::cos(a) + px * std::sin(a);
    float tcX = 0.3f * (turnedX * 0.15f * 15.1f + 2.3f * time);
    const float tcY = 0.3f * (turnedY * -1.0f * 15.1f + 2.3f * time);
    if ((tcY - 2.0f * std::floor(tcY / 2.0f)) / 2.0f > 0.5f) tcX += 0.5f;
    const float s = tcX * 0.2f + 0.1f;
    const float t = tcY * 0.2f + 0.1f;
    const int tx = std::min(static_cast<int>((s - std::floor(s)) * tile.width), tile.width - 1);
    const int ty = std::min(static_cast<int>((t - std::floor(t)) * tile.height), tile.height - 1);
    const TestPixel p = tile.atGl(tx, ty);
    return Colour{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1.0f};
  };
  const float qx = x / 640.0f;
  const float qy = (y - 60.0f) / 360.0f;
  Colour f = {0, 0, 0, 0};
  const float offsets[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
  for (const auto& d : offsets) {
    const Colour c = compute(qx + d[0] / 640.0f, qy + d[1] / 360.0f);
    f = {f.r + c.r / 4, f.g + c.g / 4, f.b + c.b / 4, f.a + c.a / 4};
  }
  const float bright = 0.5f + 0.4f * 140.0f * qx * qy * (1.0f - qx) * (1.0f - qy);
  return {f.r * bright * 60.0f / 255.0f, f.g * bright * 100.0f / 255.0f, f.b * bright * 108.0f / 255.0f,
          f.a * bright};
}

TestImage renderBackground(const TestTarget& target, GLuint tile, float time, float kick) {
  setUniform1f(demoResources.backgroundProgram, "time", time);
  setUniform1f(demoResources.backgroundProgram, "kick", kick);
  drawProgramOverTarget(target, demoResources.backgroundProgram, tile);
  return readTestTarget(target);
}

struct CrtCase {
  float time;
  float kick;
};

float crtHash(float x, float y) {
  const float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453123f;
  return -1.0f + 2.0f * (h - std::floor(h));
}

float crtNoise(float px, float py) {
  const float ix = std::floor(2 * px), iy = std::floor(2 * py);
  const float fx = 2 * px - ix, fy = 2 * py - iy;
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  auto mix = [](float a, float b, float t) { return a * (1 - t) + b * t; };
  const float n = mix(mix(crtHash(ix, iy), crtHash(ix + 1, iy), ux), mix(crtHash(ix, iy + 1), crtHash(ix + 1, iy + 1), ux), uy);
  return (n + 1) / 2;
}

void crtBend(float& x, float& y) {
  float cx = (x - 0.5f) * 2.0f * 0.5f;
  float cy = (y - 0.5f) * 2.0f * 0.5f;
  cx *= 1.0f + (std::fabs(cy) / 2.0f) * (std::fabs(cy) / 2.0f);
  cy *= 1.0f + (std::fabs(cx) / 2.0f) * (std::fabs(cx) / 2.0f);
  x = cx + 0.5f;
  y = cy + 0.5f;
}

int differingPixels(const TestImage& a, const TestImage& b) {
  int count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) count += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
  return count;
}

// Random colours in every texel: the finest detail, in which any change of a sampling position
// or a weight shows.
TestImage randomImage(int width, int height, uint32_t seed, bool randomAlpha) {
  return imageOf(width, height, [&](int, int) {
    seed = seed * 1103515245u + 12345u;
    const int r = static_cast<int>(seed >> 24);
    seed = seed * 1103515245u + 12345u;
    const int g = static_cast<int>(seed >> 24);
    seed = seed * 1103515245u + 12345u;
    const int b = static_cast<int>(seed >> 24);
    seed = seed * 1103515245u + 12345u;
    return TestPixel{r, g, b, randomAlpha ? static_cast<int>(seed >> 24) : 255};
  });
}

TestImage renderCrt(GLuint program, const TestTarget& target, GLuint source, const CrtCase& c) {
  setUniform1f(program, "time", c.time);
  setUniform1f(program, "kick", c.kick);
  drawProgramOverTarget(target, program, source);
  return readTestTarget(target);
}

// The CRT output before its flicker factor, which lies between 0.96 and 1.
Colour referenceCrtBeforeFlicker(const TestImage& source, const CrtCase& c, float x, float y) {
  const float u = x / 640.0f;
  const float v = y / 480.0f;
  const float shift = 0.2f * crtNoise(0.4f * c.time, 0.8f * c.time) + 2.0f * c.kick;
  auto shifted = [&](float amount) {
    float sx = u + amount * shift + c.kick * amount * shift * std::sin(25.0f * v + 20.0f * c.time);
    float sy = v;
    crtBend(sx, sy);
    return sampleLinearClamped(source, sx, sy);
  };
  const Colour colour = {shifted(0.025f).r, shifted(0.01f).g, shifted(0.024f).b, 0.0f};
  float bx = u, by = v;
  crtBend(bx, by);
  const float scan = std::sin(480.0f * by * 2.2f - 10.0f * c.time);
  const float slow = std::sin(480.0f * by * 0.01f - 2.0f * c.time);
  const float m = scan * 0.5f + slow * 0.5f;
  const float wx = (u - 0.5f) * 0.98f, wy = (v - 0.5f) * 0.98f;
  const float vignette = std::clamp(
      std::pow(std::cos(3.1415f * wx), 1.3f) * std::pow(std::cos(3.1415f * wy), 1.3f) * 50.0f, 0.0f, 1.0f);
  auto out = [&](float value) { return (value * 0.95f + m * 0.05f) * vignette; };
  return {out(colour.r), out(colour.g), out(colour.b), out(colour.a)};
}
}  // namespace

TEST_F(GlTest, FxaaOverAFlatColourGivesThatColourTimesTheVertexColour) {
  const TestImage flat = imageOf(250, 190, [](int, int) { return TestPixel{51, 102, 153, 128}; });
  const GLuint source = makeTexture(flat, GL_LINEAR, GL_CLAMP_TO_EDGE);
  static TestTarget target = createTestTarget(250, 190);
  drawFxaa(target, source, demoResources.fxaaProgram, 0.5f, 1.0f, 0.75f, 0.8f);
  const TestImage image = readTestTarget(target);
  const int expected[4] = {toByte(51 / 255.0f * 0.5f), 102, toByte(153 / 255.0f * 0.75f), toByte(128 / 255.0f * 0.8f)};
  int wrong = 0;
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 250; ++x) {
      const TestPixel p = image.atGl(x, y);
      for (int c = 0; c < 4; ++c) wrong += std::abs(channel(p, c) - expected[c]) > 1;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Over a real cube view, with edges against the transparent surround, every pixel against the
// CPU evaluation; linear filtering rounds its weights, so a few levels of difference are allowed.
TEST_F(GlTest, FxaaMatchesTheCpuEvaluationOnACubeView) {
  const TestTarget& cube = glowingCubeView();
  const TestImage source = readTestTarget(cube);
  static TestTarget target = createTestTarget(250, 190);
  const Colour vertexColour = {1.0f, 1.0f, 1.0f, 1.0f};
  drawFxaa(target, cube.texture, demoResources.fxaaProgram, vertexColour.r, vertexColour.g, vertexColour.b, vertexColour.a);
  const TestImage image = readTestTarget(target);
  int wrong = 0;
  int changedByFxaa = 0;
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 250; ++x) {
      const Colour want = referenceFxaa(source, (x + 0.5f) / 250.0f, (y + 0.5f) / 190.0f, vertexColour);
      const TestPixel got = image.atGl(x, y);
      bool off = false;
      for (int c = 0; c < 4; ++c) off |= std::abs(channel(got, c) - toByte(channel(want, c))) > 3;
      wrong += off;
      changedByFxaa += got.r != source.atGl(x, y).r || got.a != source.atGl(x, y).a;
    }
  }
  EXPECT_GT(changedByFxaa, 500) << "the picture should have edges for the filter to work on";
  EXPECT_LE(wrong, 250 * 190 / 200);
}

// A flat tile isolates the band's brightness and alpha rules from the tiling.
TEST_F(GlTest, BackgroundBandAlphaAndBrightnessFollowTheBandFormula) {
  const TestImage flatTile = imageOf(55, 11, [](int, int) { return TestPixel{200, 200, 200, 255}; });
  const GLuint tile = makeTexture(flatTile, GL_NEAREST, GL_REPEAT);
  static TestTarget target = createTestTarget(640, 480);
  const TestImage image = renderBackground(target, tile, 0.3f, 0.5f);

  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Colour want = referenceBackground(flatTile, 0.3f, 0.5f, x + 0.5f, y + 0.5f);
      const TestPixel got = image.atGl(x, y);
      for (int c = 0; c < 4; ++c) wrong += std::abs(channel(got, c) - toByte(channel(want, c))) > 1;
    }
  }
  EXPECT_EQ(wrong, 0);

  // The Part's landmarks, in window coordinates (the band spans rows 60 to 420 from the bottom).
  EXPECT_EQ(image.atGl(320, 240).a, 255) << "alpha above 1 in the middle of the band";
  EXPECT_NEAR(image.atGl(0, 60).a, 128, 2) << "alpha 0.5 at the band's corner";
  EXPECT_NEAR(image.atGl(639, 419).a, 128, 2);
  EXPECT_LT(image.atGl(320, 40).a, 64) << "below half outside the band";
  EXPECT_LT(image.atGl(320, 440).a, 64);
  // Brightness 4.0 in the middle: 200/255 x 4 x 15/255 x 4.
  EXPECT_NEAR(image.atGl(320, 240).r, toByte(200 / 255.0f * 4.0f * 60.0f / 255.0f), 1);
}

TEST_F(GlTest, BackgroundTilesScrollsAndZoomsAsTheCpuEvaluation) {
  uint32_t state = 12345;
  auto next = [&]() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0xff);
  };
  const TestImage tileImage = imageOf(55, 11, [&](int, int) { return TestPixel{next(), next(), next(), 255}; });
  const GLuint tile = makeTexture(tileImage, GL_NEAREST, GL_REPEAT);
  static TestTarget target = createTestTarget(640, 480);
  const CrtCase cases[] = {{0.0f, 0.0f}, {0.37f, 0.8f}};
  for (const CrtCase& c : cases) {
    const TestImage image = renderBackground(target, tile, c.time, c.kick);
    int wrong = 0;
    for (int y = 60; y < 420; ++y) {
      for (int x = 0; x < 640; ++x) {
        const Colour want = referenceBackground(tileImage, c.time, c.kick, x + 0.5f, y + 0.5f);
        const TestPixel got = image.atGl(x, y);
        bool off = false;
        for (int ch = 0; ch < 4; ++ch) off |= std::abs(channel(got, ch) - toByte(channel(want, ch))) > 2;
        wrong += off;
      }
    }
    // Nearest sampling may fall the other way right at a texel border; a wrong formula moves most pixels.
    EXPECT_LE(wrong, 640 * 360 / 100) << "time " << c.time << " kick " << c.kick;
  }
}

// The CRT reads a linear, clamped picture through its bend, colour shift, scan lines and vignette;
// the flicker factor lies between 0.96 and 1, so each pixel must fall in that range of the CPU value.
TEST_F(GlTest, CrtBendsOntoClampedEdgesAndDarkensTheBorderAsTheCpuEvaluation) {
  // Red grows to the right, green upwards: every texel says where it is.
  const TestImage gradient = imageOf(640, 480, [](int x, int y) {
    return TestPixel{static_cast<int>(std::lround(x * 255.0 / 639.0)), static_cast<int>(std::lround(y * 255.0 / 479.0)),
                     128, 255};
  });
  const GLuint source = makeTexture(gradient, GL_LINEAR, GL_CLAMP_TO_EDGE);
  static TestTarget target = createTestTarget(640, 480);
  const CrtCase cases[] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.3f, 0.5f}};
  for (const CrtCase& c : cases) {
    setUniform1f(demoResources.crtProgram, "time", c.time);
    setUniform1f(demoResources.crtProgram, "kick", c.kick);
    drawProgramOverTarget(target, demoResources.crtProgram, source);
    const TestImage image = readTestTarget(target);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const Colour base = referenceCrtBeforeFlicker(gradient, c, x + 0.5f, y + 0.5f);
        const TestPixel got = image.atGl(x, y);
        for (int ch = 0; ch < 4; ++ch) {
          const float value = channel(base, ch);
          const int low = toByte(std::min(value * 0.96f, value));
          const int high = toByte(std::max(value * 0.96f, value));
          const int g = channel(got, ch);
          wrong += g < low - 2 || g > high + 2;
        }
      }
    }
    EXPECT_LE(wrong, 640 * 480 / 1000) << "time " << c.time << " kick " << c.kick;

    if (c.kick == 0.0f && c.time == 0.0f) {
      // Corners: the bend reads beyond the picture, so the clamped corner texel (red 0, green 0)
      // shows, and the vignette takes the border to black.
      EXPECT_LE(image.atGl(0, 0).r, 2);
      EXPECT_LE(image.atGl(639, 479).g, 2);
      EXPECT_LE(image.atGl(0, 0).b, 2);
      EXPECT_LT(image.atGl(0, 240).b, image.atGl(320, 240).b);
      // Near the top-left corner the picture is read from beyond its left edge: red 0 there,
      // while the unbent position would already read red.
      const TestPixel nearCorner = image.atGl(5, 40);
      EXPECT_LE(nearCorner.r, 1);
      EXPECT_GT(nearCorner.b, 10);
      // The middle of the screen shows the picture almost unchanged.
      EXPECT_NEAR(image.atGl(320, 240).r, 127 * 0.95 + 0.05 * 127, 12);
    }
  }
}

// Against the CRT written out step by step, built on the same driver, over a picture of random
// texels, in which a colour shift of a fraction of a pixel changes most pixels. At each time the
// colour-shift noise is large and far from its value with the two arguments swapped, so a fault
// in it moves every channel visibly. The noise hashes sines of large numbers, so the times were
// found with the probe on this driver; another driver may need others.
TEST_F(GlTest, CrtEqualsTheLiteralProgramBitForBit) {
  const GLuint literal = literalCrtProgram();
  const GLuint probe = crtNoiseProbeProgram();
  ASSERT_NE(literal, 0u);
  ASSERT_NE(probe, 0u);
  const TestImage detail = randomImage(640, 480, 611, false);
  const GLuint source = makeTexture(detail, GL_LINEAR, GL_CLAMP_TO_EDGE);
  static TestTarget target = createTestTarget(640, 480);
  static TestTarget probeTarget = createTestTarget(1, 1);
  const CrtCase cases[] = {{22.5f, 0.0f}, {47.5f, 0.35f}, {68.75f, 1.0f}, {131.25f, 0.0f}};
  for (const CrtCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " kick " << c.kick);
    setUniform1f(probe, "time", c.time);
    drawProgramOverTarget(probeTarget, probe, 0);
    const TestPixel noise = readTestTarget(probeTarget).atGl(0, 0);
    EXPECT_GT(noise.r, 200) << "the noise should be large at this time";
    EXPECT_GT(std::abs(noise.r - noise.g), 90) << "and far from its value with the arguments swapped";

    const TestImage want = renderCrt(literal, target, source, c);
    const TestImage got = renderCrt(demoResources.crtProgram, target, source, c);
    EXPECT_EQ(differingPixels(want, got), 0);
  }
}

// Against the anti-aliasing written out step by step, on the same driver: over a cube view, whose
// edges against the transparent surround are what it smooths in the show, and over random
// texels with random alpha, which take every branch; with a white and a tinted vertex colour.
TEST_F(GlTest, FxaaEqualsTheLiteralProgramBitForBit) {
  const GLuint literal = literalFxaaProgram();
  ASSERT_NE(literal, 0u);
  const TestTarget& cube = glowingCubeView();
  const GLuint random = makeTexture(randomImage(250, 190, 2024, true), GL_LINEAR, GL_CLAMP_TO_EDGE);

  static TestTarget target = createTestTarget(250, 190);
  const GLuint sources[] = {cube.texture, random};
  const Colour vertexColours[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.9f, 0.75f, 0.8f}};
  for (GLuint source : sources) {
    for (const Colour& c : vertexColours) {
      drawFxaa(target, source, literal, c.r, c.g, c.b, c.a);
      const TestImage want = readTestTarget(target);
      drawFxaa(target, source, demoResources.fxaaProgram, c.r, c.g, c.b, c.a);
      const TestImage got = readTestTarget(target);
      EXPECT_EQ(differingPixels(want, got), 0) << (source == random ? "random texels" : "cube view") << ", colour "
                                               << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
  }
}

// Against the backdrop written out step by step, on the same driver, over the whole screen (the
// band and the rows above and below it), with a tile of random texels and with the name tile.
TEST_F(GlTest, BackgroundEqualsTheLiteralProgramBitForBit) {
  const GLuint literal = literalBackgroundProgram();
  ASSERT_NE(literal, 0u);
  const GLuint tiles[] = {makeTexture(randomImage(55, 11, 7, false), GL_NEAREST, GL_REPEAT),
                          demoResources.nameTileTexture};
  static TestTarget target = createTestTarget(640, 480);
  const CrtCase cases[] = {{0.0f, 0.0f}, {0.37f, 0.8f}, {41.3f, 1.0f}};
  for (GLuint tile : tiles) {
    for (const CrtCase& c : cases) {
      setUniform1f(literal, "time", c.time);
      setUniform1f(literal, "kick", c.kick);
      drawProgramOverTarget(target, literal, tile);
      const TestImage want = readTestTarget(target);
      const TestImage got = renderBackground(target, tile, c.time, c.kick);
      EXPECT_EQ(differingPixels(want, got), 0)
          << (tile == tiles[0] ? "random tile" : "name tile") << ", time " << c.time << " kick " << c.kick;
    }
  }
}
