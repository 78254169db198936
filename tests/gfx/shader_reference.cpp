/*
 * Computes on the CPU the values that tests compare with rendered output: one pixel of a
 * ray-marched rounded box with a lattice of spherical holes, a bilinear edge-clamped texture
 * sample, and a float-to-byte conversion. The vector helpers and the column-major matrix in the
 * anonymous namespace serve the ray marcher. cubeMatrix builds the transform once per pixel, and
 * sceneDistance applies it to every sample point before it measures the distance field.
 */
#include "tests/gfx/shader_reference.h"

#include <algorithm>
#include <cmath>

namespace {
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalize(Vec3 a) { return a * (1.0f / length(a)); }
// This follows GLSL mod rather than fmod, so for positive y the result stays in [0, y). For
// example, glslMod(-0.2, 0.95) gives 0.75.
float glslMod(float x, float y) { return x - y * std::floor(x / y); }

// Column-major, m[column * 4 + row].
struct Mat4 {
  float m[16];
};

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
      c.m[column * 4 + row] = sum;
    }
  }
  return c;
}

// Only the top three rows are applied, so p is treated as a point with w equal to 1 and the
// resulting w is dropped.
Vec3 transformPoint(const Mat4& a, Vec3 p) {
  return {a.m[0] * p.x + a.m[4] * p.y + a.m[8] * p.z + a.m[12],
          a.m[1] * p.x + a.m[5] * p.y + a.m[9] * p.z + a.m[13],
          a.m[2] * p.x + a.m[6] * p.y + a.m[10] * p.z + a.m[14]};
}

Mat4 cubeMatrix(const CubeUniforms& u) {
  const float a = 13.0f * u.time;
  const float c = std::cos(a);
  const float s = std::sin(a);
  const Mat4 rotateX = {{1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}};
  const Mat4 rotateY = {{c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}};
  const Mat4 translate = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.7f * u.kick - 8.5f * u.move, 0, -3.0f, 1}};
  // A point is translated first, then rotated about x and then about y, both by the angle 13 *
  // time. At time 0 both rotations are identity, so only the translation remains.
  return multiply(multiply(rotateY, rotateX), translate);
}

float sceneDistance(const Mat4& matrix, Vec3 position) {
  const Vec3 pos = transformPoint(matrix, position);
  const Vec3 box = {std::max(std::fabs(pos.x) - 1.4f, 0.0f), std::max(std::fabs(pos.y) - 1.4f, 0.0f),
                    std::max(std::fabs(pos.z) - 1.4f, 0.0f)};
  const float roundBox = length(box) - 0.3f;
  const float c = 0.95f;
  const Vec3 q = {glslMod(pos.x, c) - 0.5f * c, glslMod(pos.y, c) - 0.5f * c, glslMod(pos.z, c) - 0.5f * c};
  const float spheres = length(q) - 0.45f;
  // Carves the spheres out of the rounded box by taking the larger of the box distance and the
  // negated sphere distance. At (0, 0, 0) the box term is -0.3, each q component is -0.475,
  // spheres is about 0.37, and the result is -0.3.
  return std::max(-spheres, roundBox);
}
}  // namespace

Colour referenceCubePixel(const CubeUniforms& u, float fragX, float fragY) {
  const float width = 280.0f;
  const float height = 188.0f;
  const float aspect = width / height;
  const Vec3 light = {0.0f, 2.5f, -4.0f};
  const Vec3 camera = {0.0f, 0.0f, -0.8f};
  const Mat4 matrix = cubeMatrix(u);
  // Maps fragX to x in [-1, 1] and scales y by the inverse aspect. Fragment (140, 94) gives (0, 0,
  // 0), so that ray runs straight along +z.
  const Vec3 nearPoint = {(fragX - 0.5f * width) / width * 2.0f, (fragY - 0.5f * height) / height * 2.0f * (1.0f / aspect),
                          0.0f};
  const Vec3 v = normalize(nearPoint - camera);
  float t = length(nearPoint - camera);
  // Takes at most 64 steps and stops once the ray passes z 4 or the distance falls below 0.004.
  // Each step advances only 0.95 of the distance.
  for (int i = 0; i < 64; ++i) {
    const Vec3 position = camera + v * t;
    const float d = sceneDistance(matrix, position);
    if (position.z > 4.0f) break;
    if (d < 0.004f) {
      const float delta = 0.03f;
      const Vec3 dx = {delta, 0, 0};
      const Vec3 dy = {0, delta, 0};
      const Vec3 dz = {0, 0, delta};
      // The normal comes from central differences; dividing by 2 * delta is not needed because the
      // gradient is normalized.
      const Vec3 gradient = {sceneDistance(matrix, position + dx) - sceneDistance(matrix, position - dx),
                             sceneDistance(matrix, position + dy) - sceneDistance(matrix, position - dy),
                             sceneDistance(matrix, position + dz) - sceneDistance(matrix, position - dz)};
      const Vec3 normal = normalize(gradient);
      const Vec3 toLight = normalize(light - position);
      const float diffuse = std::max(dot(normal, toLight), 0.0f);
      const Vec3 shadowStart = position + normal * 0.04f;
      const Vec3 shadowDirection = normalize(light - shadowStart);
      float shadowT = 0.0f;
      float shad = 1.0f;
      for (int j = 0; j < 12; ++j) {
        const float sd = sceneDistance(matrix, shadowStart + shadowDirection * shadowT);
        // On the first step shadowT is zero, so a positive sd gives infinity and min leaves shad
        // at 1.
        shad = std::min(shad, 35.0f * sd / shadowT);
        shadowT += sd;
      }
      const float lit = diffuse * (0.2f + 0.7f * shad);
      Colour colour = {202.0f / 255.0f * lit, 254.0f / 255.0f * lit, 226.0f / 255.0f * lit, 1.0f};
      const Vec3 toEye = normalize(camera - position);
      const Vec3 incident = toLight * -1.0f;
      const Vec3 reflected = incident - normal * (2.0f * dot(normal, incident));
      const float specular = std::pow(std::max(dot(reflected, toEye), 0.0f), 17.0f) * shad;
      // The glow grows with the number of march steps taken, scaled by kick2; the channels are not
      // clamped here.
      const float glow = static_cast<float>(i) / 64.0f * u.kick2;
      colour.r += 0.4f * specular + u.neon.x * glow;
      colour.g += 0.4f * specular + u.neon.y * glow;
      colour.b += 0.4f * specular + u.neon.z * glow;
      return colour;
    }
    t += 0.95f * d;
  }
  return {0.0f, 0.0f, 0.0f, 0.0f};
}

Colour sampleLinearClamped(const TestImage& texture, float s, float t) {
  // Subtracting 0.5 centres the texels. With width 640, s = 0.5 gives x = 319.5, which blends
  // texels 319 and 320 equally, and s = 0 clamps both neighbours to texel 0.
  const float x = s * texture.width - 0.5f;
  const float y = t * texture.height - 0.5f;
  const float x0 = std::floor(x);
  const float y0 = std::floor(y);
  const float fx = x - x0;
  const float fy = y - y0;
  auto texel = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, texture.width - 1);
    ty = std::clamp(ty, 0, texture.height - 1);
    const TestPixel p = texture.atGl(tx, ty);
    return Colour{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
  };
  const int ix = static_cast<int>(x0);
  const int iy = static_cast<int>(y0);
  const Colour c00 = texel(ix, iy), c10 = texel(ix + 1, iy), c01 = texel(ix, iy + 1), c11 = texel(ix + 1, iy + 1);
  auto mix2 = [&](float a, float b, float c, float d) {
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
  };
  return {mix2(c00.r, c10.r, c01.r, c11.r), mix2(c00.g, c10.g, c01.g, c11.g), mix2(c00.b, c10.b, c01.b, c11.b),
          mix2(c00.a, c10.a, c01.a, c11.a)};
}

// Clamps the value to [0, 1] before scaling and rounds half away from zero, so 0.5 becomes 128.
int toByte(float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
