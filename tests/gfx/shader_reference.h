#pragma once
// CPU evaluations of the shaders' formulas in single precision, for comparing probe pixels.
#include <cstdint>

#include "tests/support/gl_test_support.h"

struct Vec3 {
  float x;
  float y;
  float z;
};

struct Colour {
  float r;
  float g;
  float b;
  float a;
};

struct CubeUniforms {
  float time;
  float kick;
  float move;
  float kick2;
  Vec3 neon;
};

// The cube program's colour for the pixel whose centre is (fragX, fragY) in window coordinates.
Colour referenceCubePixel(const CubeUniforms& uniforms, float fragX, float fragY);

// Bilinear sampling of an RGBA8 texture (as read back by the harness, row 0 at t = 0) with
// clamp-to-edge wrapping, the way a linear-filtered render texture is sampled.
Colour sampleLinearClamped(const TestImage& texture, float s, float t);

// A float channel value as an 8-bit target stores it.
int toByte(float value);
