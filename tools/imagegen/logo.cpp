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

struct Placement {
  float lift;   // pixels up
  float angle;  // radians
};
// Each letter a little out of line, like blocks of stone set by hand.
const Placement placements[7] = {{3, 0.025f}, {-2, -0.02f}, {1, 0.015f}, {-3, -0.03f},
                                 {2, 0.02f},  {-1, -0.015f}, {2, 0.03f}};

// The letters as a coverage plane, squeezed until their ink fits `maxInkWidth`.
Plane letterMask(FontFace& font, int maxInkWidth) {
  const char* const name = "TALVERA";
  constexpr float em = 212.0f;
  constexpr float tracking = 5.0f;
  float squeeze = 0.56f;
  for (;;) {
    std::vector<GlyphImage> glyphs;
    float total = 0;
    for (int i = 0; i < 7; ++i) {
      glyphs.push_back(renderGlyph(font, static_cast<unsigned char>(name[i]), em, squeeze, placements[i].angle, 5.0f));
      total += glyphs.back().advance + (i < 6 ? tracking : 0);
    }
    Plane mask = makePlane(logoWidth, logoHeight);
    float pen = (logoWidth - total) / 2;
    constexpr int baseline = 200;
    int left = logoWidth, right = -1;
    for (int i = 0; i < 7; ++i) {
      const GlyphImage& g = glyphs[i];
      const int ox = static_cast<int>(std::lround(pen)) + g.left;
      const int oy = baseline - g.top - static_cast<int>(placements[i].lift);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          const int px = ox + x, py = oy + y;
          const float c = g.coverage[y * g.width + x] / 255.0f;
          if (c == 0 || px < 0 || py < 0 || px >= logoWidth || py >= logoHeight) continue;
          float& cell = mask.v[py * logoWidth + px];
          cell = std::max(cell, c);
          left = std::min(left, px);
          right = std::max(right, px);
        }
      }
      pen += g.advance + tracking;
    }
    if (right - left + 1 <= maxInkWidth || squeeze < 0.3f) return mask;
    squeeze -= 0.01f;
  }
}

// Weathered edges: the outline pushed in and out a little by noise, with angular chips broken
// off along it.
Plane roughen(const Plane& mask) {
  Plane soft = mask;
  blur(soft, 1);
  Plane nearEdge = mask;
  blur(nearEdge, 3);
  Plane rough = makePlane(logoWidth, logoHeight);
  for (int y = 0; y < logoHeight; ++y) {
    for (int x = 0; x < logoWidth; ++x) {
      const int i = y * logoWidth + x;
      const float wobble = fractalNoise(x / 5.0f, y / 5.0f, 3, 11) - 0.5f;
      const VoronoiCell chip = voronoi(x + 0.5f, y + 0.5f, 9.0f, 13);
      const float broken = chip.id < 0.27f && nearEdge.v[i] < 0.8f ? 0.7f : 0.0f;
      const float v = soft.v[i] + wobble * 0.3f - broken;
      rough.v[i] = smoothStep(0.42f, 0.58f, v);
    }
  }
  return rough;
}

// Cracks as branching random walks that stay well inside the stone; the value is the crack's
// strength, tapering along its length.
Plane crackLines(const Plane& stone) {
  Plane cracks = makePlane(logoWidth, logoHeight);
  Xorshift rng{0x7a1e5eedu};
  Plane deep = stone;
  blur(deep, 2);
  auto inside = [&](float x, float y) { return sampleLinear(deep, x, y) > 0.9f; };
  struct Walker {
    float x, y, angle, width, strength;
    int steps;
  };
  std::vector<Walker> walkers;
  int seeds = 0;
  while (seeds < 34) {
    const float x = uniformRandom(rng, 20, logoWidth - 20);
    const float y = uniformRandom(rng, 40, logoHeight - 40);
    if (!inside(x, y)) continue;
    // Mostly up and down the strokes, as stone splits along the letters.
    const float angle = 1.5708f + uniformRandom(rng, -0.7f, 0.7f);
    walkers.push_back({x, y, angle, 2.4f, 1.0f, 16 + static_cast<int>(nextRandom(rng) % 18)});
    walkers.push_back({x, y, angle + 3.1416f, 2.4f, 1.0f, 12 + static_cast<int>(nextRandom(rng) % 14)});
    ++seeds;
  }
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    Walker w = walkers[i];
    for (int s = 0; s < w.steps; ++s) {
      w.angle += uniformRandom(rng, -0.55f, 0.55f);
      const float step = uniformRandom(rng, 2.5f, 4.5f);
      const float nx = w.x + std::cos(w.angle) * step;
      const float ny = w.y + std::sin(w.angle) * step;
      if (!inside(nx, ny)) break;
      strokeSegment(cracks, w.x, w.y, nx, ny, w.width, w.strength);
      w.x = nx;
      w.y = ny;
      w.width = std::max(1.0f, w.width - 0.05f);
      w.strength = std::max(0.55f, w.strength - 0.012f);
      if (walkers.size() < 300 && nextRandom(rng) % 8 == 0) {
        walkers.push_back({w.x, w.y, w.angle + uniformRandom(rng, -1.3f, 1.3f), w.width * 0.7f, w.strength * 0.85f,
                           w.steps / 2 + 2});
      }
    }
  }
  // A crack ends where the stone does.
  for (std::size_t i = 0; i < cracks.v.size(); ++i) cracks.v[i] *= stone.v[i];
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
  const Plane mask = letterMask(font, 490);
  closeFont(font);
  const Plane stone = roughen(mask);
  const Plane cracks = crackLines(stone);
  // Height: a rounded bevel from the blurred outline, plus bumps; cracks are cut into it.
  Plane bevel = stone;
  blur(bevel, 3);
  Plane height = makePlane(logoWidth, logoHeight);
  for (std::size_t i = 0; i < height.v.size(); ++i) {
    const int x = static_cast<int>(i % logoWidth), y = static_cast<int>(i / logoWidth);
    const float bumps = fractalNoise(x / 6.0f, y / 6.0f, 4, 21) - 0.5f;
    // Chisel facets: each cell of a coarse grid is a slightly tilted plane, with a seam between.
    const VoronoiCell facet = voronoi(x + 0.5f, y + 0.5f, 16.0f, 23);
    const float tiltX = hashUnit(static_cast<int>(facet.cx), static_cast<int>(facet.cy), 24) - 0.5f;
    const float tiltY = hashUnit(static_cast<int>(facet.cx), static_cast<int>(facet.cy), 25) - 0.5f;
    const float plane = ((x - facet.cx) * tiltX + (y - facet.cy) * tiltY) * 0.02f;
    const float seam = smoothStep(1.6f, 0.0f, facet.second - facet.nearest) * 0.06f;
    height.v[i] = bevel.v[i] + (bumps * 0.16f + plane - seam) * stone.v[i] - cracks.v[i] * 0.3f;
  }
  Plane shadow = stone;
  blur(shadow, 4);
  Plane glowNear = cracks;
  blur(glowNear, 2);
  Plane glowFar = cracks;
  blur(glowFar, 9);

  const float lx = -0.5f, ly = -0.62f, lz = 0.6f;
  const float flat = lz / std::sqrt(lx * lx + ly * ly + lz * lz);
  std::vector<std::uint8_t> rgba(logoWidth * logoHeight * 4, 0);
  std::vector<std::uint8_t> glow(logoWidth * logoHeight, 0);
  for (int y = 0; y < logoHeight; ++y) {
    for (int x = 0; x < logoWidth; ++x) {
      const int i = y * logoWidth + x;
      const float a = stone.v[i];
      const float hx = (sample(height, x + 1, y) - sample(height, x - 1, y)) * 7;
      const float hy = (sample(height, x, y + 1) - sample(height, x, y - 1)) * 7;
      const float nx = -hx, ny = -hy, nz = 1;
      const float diffuse = std::max(0.0f, (nx * lx + ny * ly + nz * lz) /
                                               (std::sqrt(nx * nx + ny * ny + 1) *
                                                std::sqrt(lx * lx + ly * ly + lz * lz)));
      const float light = 0.3f + 0.75f * diffuse / flat;
      // Two kinds of stone mixed by a slow noise, with fine grain and dark pits.
      const float mix = smoothStep(0.35f, 0.7f, fractalNoise(x / 40.0f, y / 40.0f, 3, 41));
      const float grain = fractalNoise(x / 2.5f, y / 2.5f, 2, 43);
      const float pit = hashUnit(x, y, 31) > 0.95f ? 0.75f : 1.0f;
      const float tone = light * (0.78f + 0.4f * grain) * pit;
      float r = (0.56f - 0.06f * mix) * tone;
      float g = (0.53f - 0.1f * mix) * tone;
      float b = (0.50f - 0.14f * mix) * tone;
      // Cracks: scorched edges, an orange haze in the stone, and a hot core.
      const float core = cracks.v[i];
      const float near = glowNear.v[i], far = glowFar.v[i];
      const float scorch = 1 - std::clamp(near * 1.8f, 0.0f, 0.7f);
      r = r * scorch + far * 0.45f + near * 0.5f + core * 0.9f;
      g = g * scorch + far * 0.16f + near * 0.22f + core * 0.75f;
      b = b * scorch + far * 0.02f + near * 0.04f + core * 0.45f;
      // A soft drop shadow lower right gives the stone weight over the background.
      const float s = sample(shadow, x - 5, y - 6) * 0.7f * (1 - a);
      const float alpha = a + s;
      if (alpha > 0) {
        rgba[i * 4 + 0] = toByte(r * a / alpha);
        rgba[i * 4 + 1] = toByte(g * a / alpha);
        rgba[i * 4 + 2] = toByte(b * a / alpha);
        rgba[i * 4 + 3] = toByte(alpha);
      }
      glow[i] = toByte(core * 0.8f + near * 0.9f + far * 2.2f);
    }
  }
  // The main scene draws both pictures with t = 1 at the top, so the files hold them upside down.
  flipRows(rgba, logoWidth * 4, logoHeight);
  flipRows(glow, logoWidth, logoHeight);
  return writePngRgba(dir + "/logo.png", logoWidth, logoHeight, rgba) &&
         writePngGrey(dir + "/logo_glow.png", logoWidth, logoHeight, glow);
}
