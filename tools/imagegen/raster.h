#pragma once
// Plain float planes and the procedural drawing the pictures are made of. Everything is
// deterministic: noise comes from integer hashes, never from a runtime random generator.
#include <cstdint>
#include <vector>

struct Plane {
  int width = 0;
  int height = 0;
  std::vector<float> v;
};

// A plane of the given size with every value set to `fill`.
Plane makePlane(int width, int height, float fill = 0.0f);

// The value at (x, y), with coordinates clamped to the plane.
float sample(const Plane& p, int x, int y);

// Bilinear sample at a real position, clamped to the plane.
float sampleLinear(const Plane& p, float x, float y);

// A hash of (x, y, seed) mapped to [0, 1).
float hashUnit(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1) with unit lattice spacing.
float valueNoise(float x, float y, std::uint32_t seed);

// Sum of `octaves` value-noise layers, each at twice the frequency and half the weight, in [0, 1).
float fractalNoise(float x, float y, int octaves, std::uint32_t seed);

// Three box blurs of the given radius in both directions (close to a Gaussian), edges clamped.
void blur(Plane& p, int radius);

// Raises every value within `width`/2 of the segment to at least `value`, anti-aliased at the rim.
void strokeSegment(Plane& p, float x0, float y0, float x1, float y1, float width, float value);

// Clamps and rounds a fraction to a byte.
std::uint8_t toByte(float f);

// A small deterministic generator (xorshift32) for procedural placement.
struct Xorshift {
  std::uint32_t state;
};
std::uint32_t nextRandom(Xorshift& rng);
// A uniform draw in [lo, hi).
float uniformRandom(Xorshift& rng, float lo, float hi);

float smoothStep(float edge0, float edge1, float x);

// The nearest point of a jittered grid of `cellSize`: its cell's hash and position, and the
// distances to the nearest and second-nearest points (their difference is small along cell edges).
struct VoronoiCell {
  float id;  // in [0, 1)
  float cx, cy;
  float nearest, second;
};
VoronoiCell voronoi(float x, float y, float cellSize, std::uint32_t seed);
