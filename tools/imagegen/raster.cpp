/*
 * Float image planes and deterministic procedural helpers. A Plane is a row-major float grid read
 * with clamp-to-edge sampling. hashUnit maps an integer point and a seed to [0,1), and valueNoise,
 * fractalNoise and voronoi are built on it, so equal arguments always give equal results. blur
 * approximates a Gaussian with repeated box passes, strokeSegment draws anti-aliased segments by
 * taking the maximum, and Xorshift gives repeatable random sequences.
 */
#include "tools/imagegen/raster.h"

#include <algorithm>
#include <cmath>

Plane makePlane(int width, int height, float fill) {
  return Plane{width, height, std::vector<float>(static_cast<std::size_t>(width) * height, fill)};
}

// Coordinates outside the plane read the nearest border pixel, so x = -1 reads column 0; the plane
// must not be empty.
float sample(const Plane& p, int x, int y) {
  x = std::clamp(x, 0, p.width - 1);
  y = std::clamp(y, 0, p.height - 1);
  return p.v[static_cast<std::size_t>(y) * p.width + x];
}

// This blends the four neighbours bilinearly: x 2.25 weighs column 2 by 0.75 and column 3 by 0.25.
float sampleLinear(const Plane& p, float x, float y) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0;
  const float fy = y - y0;
  const float top = sample(p, x0, y0) * (1 - fx) + sample(p, x0 + 1, y0) * fx;
  const float bottom = sample(p, x0, y0 + 1) * (1 - fx) + sample(p, x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

float hashUnit(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                    seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  // Dividing the top 24 bits by 2^24 gives a value in [0,1) that a float holds exactly.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float smoothStep(float edge0, float edge1, float x) {
  // Reversed edges give a falling curve, because the division turns negative.
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float valueNoise(float x, float y, std::uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  // Easing the fractions makes the slope zero at lattice points, which hides the grid.
  const float fx = smoothStep(0, 1, x - x0);
  const float fy = smoothStep(0, 1, y - y0);
  const float top = hashUnit(x0, y0, seed) * (1 - fx) + hashUnit(x0 + 1, y0, seed) * fx;
  const float bottom = hashUnit(x0, y0 + 1, seed) * (1 - fx) + hashUnit(x0 + 1, y0 + 1, seed) * fx;
  return top * (1 - fy) + bottom * fy;
}

float fractalNoise(float x, float y, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += valueNoise(x, y, seed + 101u * i) * weight;
    total += weight;
    weight *= 0.5f;
    x *= 2;
    y *= 2;
  }
  // Each octave doubles the frequency, halves the weight and shifts the seed by 101; dividing by
  // the weight total, 1.75 for three octaves, keeps the result in the range of one valueNoise.
  return sum / total;
}

namespace {

void boxPass(std::vector<float>& data, int count, int stride, int lines, int lineStride, int radius) {
  std::vector<float> line(count);
  for (int l = 0; l < lines; ++l) {
    float* base = data.data() + static_cast<std::size_t>(l) * lineStride;
    // The line is copied first so every average reads unblurred neighbours.
    for (int i = 0; i < count; ++i) line[i] = base[static_cast<std::size_t>(i) * stride];
    for (int i = 0; i < count; ++i) {
      float sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(i + k, 0, count - 1)];
      base[static_cast<std::size_t>(i) * stride] = sum / (2 * radius + 1);
    }
  }
}

}  // namespace

void blur(Plane& p, int radius) {
  if (radius <= 0) return;
  // Three box passes per axis approximate a Gaussian, and each pass runs rows first, then columns.
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(p.v, p.width, 1, p.height, p.width, radius);
    boxPass(p.v, p.height, p.width, p.width, 1, radius);
  }
}

void strokeSegment(Plane& p, float x0, float y0, float x1, float y1, float width, float value) {
  const float half = width / 2;
  const int minX = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - half - 1)));
  const int maxX = std::min(p.width - 1, static_cast<int>(std::ceil(std::max(x0, x1) + half + 1)));
  const int minY = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - half - 1)));
  const int maxY = std::min(p.height - 1, static_cast<int>(std::ceil(std::max(y0, y1) + half + 1)));
  const float dx = x1 - x0, dy = y1 - y0;
  const float lengthSquared = dx * dx + dy * dy;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // t projects the pixel centre onto the segment, clamped to its ends, so a zero-length
      // segment becomes a disc around its start.
      const float t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
      const float ex = px - t * dx, ey = py - t * dy;
      const float distance = std::sqrt(ex * ex + ey * ey);
      // Cover is full within half - 0.5 of the line and falls to 0 one pixel further out: width
      // 2.4 gives cover 1 at distance 0.7 and 0.5 at 1.2. Taking the max keeps crossing strokes
      // from adding up.
      const float cover = std::clamp(half + 0.5f - distance, 0.0f, 1.0f) * value;
      float& cell = p.v[static_cast<std::size_t>(y) * p.width + x];
      cell = std::max(cell, cover);
    }
  }
}

std::uint8_t toByte(float f) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t nextRandom(Xorshift& rng) {
  std::uint32_t x = rng.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng.state = x;
  return x;
}

float uniformRandom(Xorshift& rng, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(nextRandom(rng) >> 8) / 16777216.0f;
}

VoronoiCell voronoi(float x, float y, float cellSize, std::uint32_t seed) {
  const int gx = static_cast<int>(std::floor(x / cellSize));
  const int gy = static_cast<int>(std::floor(y / cellSize));
  VoronoiCell best{0, 0, 0, 1e9f, 1e9f};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int cx = gx + i, cy = gy + j;
      // Each cell's point is offset by 0.15 and jittered within the middle 70% of its cell.
      const float px = (cx + 0.15f + 0.7f * hashUnit(cx, cy, seed)) * cellSize;
      const float py = (cy + 0.15f + 0.7f * hashUnit(cx, cy, seed + 1)) * cellSize;
      const float d = std::hypot(x - px, y - py);
      if (d < best.nearest) {
        // The old nearest becomes the second, so the two distances stay ordered.
        best.second = best.nearest;
        best = VoronoiCell{hashUnit(cx, cy, seed + 2), px, py, d, best.second};
      } else if (d < best.second) {
        best.second = d;
      }
    }
  }
  return best;
}
