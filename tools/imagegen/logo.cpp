#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/imagegen/font_raster.h"
#include "tools/imagegen/pictures.h"
#include "tools/imagegen/png_out.h"
#include "tools/imagegen/raster.h"

namespace {

constexpr int logoWidth = 538;
constexpr int logoHeight = 265;

// The letters as a coverage plane: a tall, squeezed serif face, each letter slightly lifted or
// dropped like stacked blocks of stone.
Plane letterMask(FontFace& font) {
  const char* const name = "TALVERA";
  constexpr float em = 200.0f;
  constexpr float squeeze = 0.52f;
  constexpr float tracking = 6.0f;
  static const float lift[7] = {-4, 3, -2, 4, -3, 2, -1};
  std::vector<GlyphImage> glyphs;
  float total = 0;
  for (int i = 0; i < 7; ++i) {
    glyphs.push_back(renderGlyph(font, static_cast<unsigned char>(name[i]), em, squeeze));
    total += glyphs.back().advance + (i < 6 ? tracking : 0);
  }
  Plane mask = makePlane(logoWidth, logoHeight);
  float pen = (logoWidth - total) / 2;
  const int baseline = 200;
  for (int i = 0; i < 7; ++i) {
    const GlyphImage& g = glyphs[i];
    const int ox = static_cast<int>(std::lround(pen)) + g.left;
    const int oy = baseline - g.top + static_cast<int>(lift[i]);
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        const int px = ox + x, py = oy + y;
        if (px < 0 || py < 0 || px >= logoWidth || py >= logoHeight) continue;
        float& cell = mask.v[py * logoWidth + px];
        cell = std::max(cell, g.coverage[y * g.width + x] / 255.0f);
      }
    }
    pen += g.advance + tracking;
  }
  return mask;
}

// Eroded, chipped edges: the smooth outline pushed in and out by noise.
Plane roughen(const Plane& mask) {
  Plane soft = mask;
  blur(soft, 1);
  Plane rough = makePlane(logoWidth, logoHeight);
  for (int y = 0; y < logoHeight; ++y) {
    for (int x = 0; x < logoWidth; ++x) {
      const float n = fractalNoise(x / 9.0f, y / 9.0f, 3, 11) - 0.5f;
      const float chip = hashUnit(x / 3, y / 3, 12) > 0.93f ? 0.25f : 0.0f;
      const float v = soft.v[y * logoWidth + x] + n * 0.55f - chip;
      rough.v[y * logoWidth + x] = smoothStep(0.42f, 0.58f, v);
    }
  }
  return rough;
}

// Cracks as branching random walks that stay inside the stone.
Plane crackLines(const Plane& stone) {
  Plane cracks = makePlane(logoWidth, logoHeight);
  Xorshift rng{0x7a1e5eedu};
  auto inside = [&](float x, float y) { return sampleLinear(stone, x, y) > 0.8f; };
  struct Walker {
    float x, y, angle, width;
    int steps;
  };
  std::vector<Walker> walkers;
  int seeds = 0;
  while (seeds < 30) {
    const float x = uniformRandom(rng, 20, logoWidth - 20);
    const float y = uniformRandom(rng, 20, logoHeight - 20);
    if (!inside(x, y)) continue;
    walkers.push_back({x, y, uniformRandom(rng, 0, 6.2832f), 2.2f, 14 + static_cast<int>(nextRandom(rng) % 20)});
    walkers.push_back({x, y, walkers.back().angle + 3.1416f, 2.2f, 10 + static_cast<int>(nextRandom(rng) % 16)});
    ++seeds;
  }
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    Walker w = walkers[i];
    for (int s = 0; s < w.steps; ++s) {
      w.angle += uniformRandom(rng, -0.6f, 0.6f);
      const float step = uniformRandom(rng, 2.5f, 4.5f);
      const float nx = w.x + std::cos(w.angle) * step;
      const float ny = w.y + std::sin(w.angle) * step;
      if (!inside(nx, ny)) break;
      strokeSegment(cracks, w.x, w.y, nx, ny, w.width, 1.0f);
      w.x = nx;
      w.y = ny;
      w.width = std::max(0.9f, w.width - 0.06f);
      if (walkers.size() < 400 && nextRandom(rng) % 9 == 0) {
        walkers.push_back({w.x, w.y, w.angle + uniformRandom(rng, -1.2f, 1.2f), w.width * 0.7f,
                           w.steps / 2 + 2});
      }
    }
  }
  return cracks;
}

void flipRows(std::vector<std::uint8_t>& pixels, int rowBytes, int height) {
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes,
                     pixels.begin() + (height - 1 - y) * rowBytes);
  }
}

}  // namespace

bool writeLogoPictures(const std::string& dir) {
  FontFace font;
  if (!openFont(fontDirectory + "DejaVuSerifCondensed-Bold.ttf", font)) return false;
  const Plane mask = letterMask(font);
  closeFont(font);
  const Plane stone = roughen(mask);
  const Plane cracks = crackLines(stone);
  Plane height = stone;
  blur(height, 3);
  Plane shadow = stone;
  blur(shadow, 4);
  Plane glowNear = cracks;
  blur(glowNear, 2);
  Plane glowFar = cracks;
  blur(glowFar, 7);

  std::vector<std::uint8_t> rgba(logoWidth * logoHeight * 4, 0);
  std::vector<std::uint8_t> glow(logoWidth * logoHeight, 0);
  for (int y = 0; y < logoHeight; ++y) {
    for (int x = 0; x < logoWidth; ++x) {
      const int i = y * logoWidth + x;
      const float a = stone.v[i];
      // Bevel lighting from the upper left on a height field of the blurred stone plus grain.
      const float grain = fractalNoise(x / 5.0f, y / 5.0f, 4, 21);
      const float hx = (sample(height, x + 1, y) - sample(height, x - 1, y)) * 6 + (grain - 0.5f) * 0.3f;
      const float hy = (sample(height, x, y + 1) - sample(height, x, y - 1)) * 6;
      const float nz = 1.0f / std::sqrt(1 + hx * hx + hy * hy);
      const float light = std::clamp((-hx * -0.55f + -hy * -0.6f + 0.58f) * nz, 0.0f, 1.0f);
      const float speckle = hashUnit(x, y, 31) > 0.92f ? -0.12f : 0.0f;
      const float tone = (0.35f + 0.75f * light) * (0.7f + 0.5f * grain) + speckle;
      float r = 0.52f * tone, g = 0.49f * tone, b = 0.46f * tone;
      // Cracks: a dark rim around a glowing core.
      const float core = cracks.v[i];
      const float rim = std::clamp(glowNear.v[i] * 2.5f, 0.0f, 1.0f);
      r = r * (1 - 0.6f * rim) + core * 1.0f + glowNear.v[i] * 0.6f;
      g = g * (1 - 0.6f * rim) + core * 0.72f + glowNear.v[i] * 0.3f;
      b = b * (1 - 0.6f * rim) + core * 0.35f;
      // A soft drop shadow lower right gives the stone weight over the background.
      const float s = sample(shadow, x - 5, y - 6) * 0.65f * (1 - a);
      const float alpha = a + s;
      if (alpha > 0) {
        rgba[i * 4 + 0] = toByte(r * a / alpha);
        rgba[i * 4 + 1] = toByte(g * a / alpha);
        rgba[i * 4 + 2] = toByte(b * a / alpha);
        rgba[i * 4 + 3] = toByte(alpha);
      }
      glow[i] = toByte(core * 0.9f + glowNear.v[i] * 0.9f + glowFar.v[i] * 1.6f);
    }
  }
  // The main scene draws both pictures with t = 1 at the top, so the files hold them upside down.
  flipRows(rgba, logoWidth * 4, logoHeight);
  flipRows(glow, logoWidth, logoHeight);
  return writePngRgba(dir + "/logo.png", logoWidth, logoHeight, rgba) &&
         writePngGrey(dir + "/logo_glow.png", logoWidth, logoHeight, glow);
}
