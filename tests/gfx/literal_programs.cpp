/*
 * Compiles literal GLSL sources into programs that tests compare pixel for pixel with the
 * product's programs. Each public function builds its program on first call and keeps the id in a
 * function-local static, so later calls reuse it. buildLiteral compiles both stages through
 * compileLiteral, links them, reports the driver logs on failure, and points the sampler uniforms
 * at unit 0. The first call needs a current GL context and glEntryPoints already loaded.
 */
#include "tests/gfx/literal_programs.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/gl_entry_points.h"
#include "tests/support/gl_test_support.h"

namespace {
// Builds a matrix that rotates by 13 * time about X and then Y, after a translation of x = 0.7 *
// kick - 8.5 * move and z = -1.4 - 0.7 - 0.4 - 0.5 = -3.0. The fragment stage marches through this
// matrix.
const char* const literalCubeVertex = R"(
uniform float time;
uniform float kick;
uniform float move;
varying mat4 matrix;

mat4 rotateX(float a) {
  return mat4(1.0, 0.0, 0.0, 0.0, 0.0, cos(a), -sin(a), 0.0, 0.0, sin(a), cos(a), 0.0, 0.0, 0.0, 0.0, 1.0);
}
mat4 rotateY(float a) {
  return mat4(cos(a), 0.0, sin(a), 0.0, 0.0, 1.0, 0.0, 0.0, -sin(a), 0.0, cos(a), 0.0, 0.0, 0.0, 0.0, 1.0);
}
mat4 translate(vec3 d) {
  return mat4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, d.x, d.y, d.z, 1.0);
}

void main() {
  matrix = rotateY(13.0 * time) * rotateX(13.0 * time) *
           translate(vec3(0.7 * kick - 8.5 * move, 0.0, -1.4 - 0.7 - 0.4 - 0.5));
  gl_Position = ftransform();
}
)";

// Marches a ray per pixel, with pixel positions scaled by a fixed 280x188 size. The surface is a
// rounded box (half-size 1.4, radius 0.3) with spheres of radius 0.45 cut out on a 0.95 grid. Each
// of up to 64 steps advances 0.95 times the distance. A hit (distance below 0.004) is shaded with
// diffuse light times (0.2 + 0.7 * shadow), specular light, and neon scaled by step count / 64 and
// by kick2. The march stops without a hit past z = 4.0, leaving transparent black.
const char* const literalCubeFragment = R"(
uniform float kick2;
uniform vec3 neon;
varying mat4 matrix;

const float width = 280.0;
const float height = 188.0;
const float aspect = width / height;
const float delta = 0.03;
const vec3 lightPosition = vec3(0.0, 2.5, -4.0);
const vec3 cameraPosition = vec3(0.0, 0.0, -0.8);

float udRoundBox(vec3 p, vec3 b, float r) { return length(max(abs(p) - b, 0.0)) - r; }
float sdSphere(vec3 p, float s) { return length(p) - s; }
float opS(float d1, float d2) { return max(-d1, d2); }
float opRep(vec3 p, vec3 c) {
  vec3 q = mod(p, c) - 0.5 * c;
  return sdSphere(q, 0.45);
}
float function(vec3 position) {
  vec3 pos = (matrix * vec4(position, 1.0)).xyz;
  return opS(opRep(pos, vec3(0.95, 0.95, 0.95)), udRoundBox(pos, vec3(1.4, 1.4, 1.4), 0.3));
}
vec3 ray(vec3 start, vec3 direction, float t) { return start + t * direction; }
vec3 gradient(vec3 p) {
  return vec3(function(p + vec3(delta, 0.0, 0.0)) - function(p - vec3(delta, 0.0, 0.0)),
              function(p + vec3(0.0, delta, 0.0)) - function(p - vec3(0.0, delta, 0.0)),
              function(p + vec3(0.0, 0.0, delta)) - function(p - vec3(0.0, 0.0, delta)));
}
float computeShadow(vec3 pos) {
  float t = 0.0;
  float res = 1.0;
  float k = 35.0;
  for (int i = 0; i < 12; i++) {
    vec3 samplePoint = ray(pos, normalize(lightPosition - pos), t);
    float d = function(samplePoint);
    res = min(res, k * d / t);
    t = t + d;
  }
  return res;
}

void main() {
  vec3 n = vec3((gl_FragCoord.x - 0.5 * width) / width * 2.0,
                (gl_FragCoord.y - 0.5 * height) / height * 2.0 * (1.0 / aspect), 0.0);
  vec3 v = normalize(n - cameraPosition);
  float t = length(n - cameraPosition);
  vec4 colour = vec4(0.0, 0.0, 0.0, 0.0);
  for (int i = 0; i < 64; i++) {
    vec3 position = cameraPosition + t * v;
    float d = function(position);
    if (position.z > 1.4 + 0.7 + 1.9) break;
    if (d < 0.004) {
      vec3 normal = normalize(gradient(position));
      vec3 L = normalize(lightPosition - position);
      float diffuse = max(dot(normal, L), 0.0);
      float shad = computeShadow(position + 0.04 * normal);
      colour = vec4(202.0 / 255.0, 254.0 / 255.0, 226.0 / 255.0, 1.0) * diffuse * (0.2 + 0.7 * shad);
      colour.a = 1.0;
      vec3 E = normalize(cameraPosition - position);
      vec3 R = reflect(-L, normal);
      float specular = pow(max(dot(R, E), 0.0), 17.0) * shad;
      colour += vec4(1.0, 1.0, 1.0, 0.0) * 0.4 * specular;
      colour += vec4(neon * (float(i) / 64.0), 0.0) * kick2;
      break;
    }
    t = t + 0.95 * d;
  }
  gl_FragColor = colour;
}
)";

// Forwards texture coordinate 0 and the vertex colour and uses the fixed-function transform, so
// the fragment programs can read gl_TexCoord[0] and gl_Color.
const char* const literalPassThroughVertex = R"(
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
)";

// Texel offsets are fixed at 1/250 by 1/190, matching the 250x190 targets the tests draw into.
// Alpha weights the centre sample 4 of 8. The blur direction comes from the diagonal lumas and is
// clamped to 8 texels. rgbA averages the two inner samples at plus and minus 1/6 of that
// direction, and rgbB also mixes in the outer pair at plus and minus 1/2. rgbB is used unless its
// luma falls outside the local minimum and maximum.
const char* const literalFxaaFragment = R"(
uniform sampler2D textureSampler;

float luma(vec3 rgb) { return dot(rgb, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec2 uv = gl_TexCoord[0].xy;
  vec4 c = gl_Color;
  vec2 o = vec2(1.0 / 250.0, 1.0 / 190.0);
  float FXAA_SPAN_MAX = 8.0;
  float FXAA_REDUCE_MUL = 1.0 / 8.0;
  float FXAA_REDUCE_MIN = 1.0 / 128.0;
  /* The alphas come from the same five samples as the colours: a second fetch for the alpha
     alone takes another filtering path in some drivers, which rounds one level apart. */
  vec4 nw = texture2D(textureSampler, uv + vec2(-1.0, -1.0) * o);
  vec4 ne = texture2D(textureSampler, uv + vec2(1.0, -1.0) * o);
  vec4 sw = texture2D(textureSampler, uv + vec2(-1.0, 1.0) * o);
  vec4 se = texture2D(textureSampler, uv + vec2(1.0, 1.0) * o);
  vec4 m = texture2D(textureSampler, uv);
  vec3 rgbNW = nw.rgb;
  vec3 rgbNE = ne.rgb;
  vec3 rgbSW = sw.rgb;
  vec3 rgbSE = se.rgb;
  vec3 rgbM = m.rgb;
  float alpha = (nw.a + ne.a + sw.a + se.a + 4.0 * m.a) / 8.0;
  float lumaNW = luma(rgbNW);
  float lumaNE = luma(rgbNE);
  float lumaSW = luma(rgbSW);
  float lumaSE = luma(rgbSE);
  float lumaM = luma(rgbM);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  vec2 dir;
  dir.x = -((lumaNW + lumaNE) - (lumaSW + lumaSE));
  dir.y = (lumaNW + lumaSW) - (lumaNE + lumaSE);
  float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * FXAA_REDUCE_MUL, FXAA_REDUCE_MIN);
  float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
  dir = clamp(dir * rcpDirMin, -FXAA_SPAN_MAX, FXAA_SPAN_MAX) * o;
  vec3 rgbA = 0.5 * (texture2D(textureSampler, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture2D(textureSampler, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = 0.5 * rgbA + 0.25 * (texture2D(textureSampler, uv + dir * (0.0 / 3.0 - 0.5)).rgb +
                                   texture2D(textureSampler, uv + dir * (3.0 / 3.0 - 0.5)).rgb);
  float lumaB = luma(rgbB);
  vec3 rgb = rgbB;
  if (lumaB < lumaMin || lumaB > lumaMax) rgb = rgbA;
  gl_FragColor = vec4(rgb, alpha) * c;
}
)";

// q maps the 640x360 band that starts 60 rows up to 0..1. Each of four subpixel samples is zoomed
// by kick, barrel-bent with k = 1.9, turned 45 degrees, and scrolled by time, with alternate bands
// offset by half a tile. Brightness is 0.5 + 56 * qx * qy * (1 - qx) * (1 - qy), so it is 4.0 at q
// = (0.5, 0.5) and 0.5 on the band's edges; alpha takes that same factor.
const char* const literalBackgroundFragment = R"(
uniform sampler2D textureSampler;
uniform float time;
uniform float kick;

vec3 compute(vec2 p) {
  p = (p - 0.5) * (1.0 - 0.1 * kick);
  float k = 1.9;
  float rd = length(p);
  float ru = rd * (1.0 + k * rd * rd);
  p = p / length(p) * ru + 0.5;
  float pi = 3.14159;
  float a = pi / 4.0;
  p = vec2(p.x * cos(a) - p.y * sin(a), p.y * cos(a) + p.x * sin(a));
  vec2 coords = p * vec2(0.15, -1.0) * 15.1 + vec2(2.3 * time, 2.3 * time);
  vec2 tc = 0.3 * coords;
  if (mod(tc.y, 2.0) / 2.0 > 0.5) tc.x = tc.x + 0.5;
  return texture2D(textureSampler, tc * 0.2 + 0.1).rgb;
}

void main() {
  vec2 q = (gl_FragCoord.xy - vec2(0.0, 60.0)) / vec2(640.0, 360.0);
  vec4 f = (vec4(compute(q + vec2(-0.25, -0.25) / vec2(640.0, 360.0)), 1.0) +
            vec4(compute(q + vec2(0.25, -0.25) / vec2(640.0, 360.0)), 1.0) +
            vec4(compute(q + vec2(-0.25, 0.25) / vec2(640.0, 360.0)), 1.0) +
            vec4(compute(q + vec2(0.25, 0.25) / vec2(640.0, 360.0)), 1.0)) / 4.0;
  f = f * 0.5 + f * (0.4 * 140.0 * q.x * q.y * (1.0 - q.x) * (1.0 - q.y));
  gl_FragColor = f * vec4(15.0 / 255.0 * 4.0, 25.0 / 255.0 * 4.0, 27.0 / 255.0 * 4.0, 1.0);
}
)";

// The CRT's functions; the program adds its main below, and the noise probe its own.
const char* const literalCrtFunctions = R"(
uniform sampler2D iChannel0;
uniform float time;
uniform float kick;

float scanline(vec2 uv) { return sin(480.0 * uv.y * 2.2 - 10.0 * time); }
float slowscan(vec2 uv) { return sin(480.0 * uv.y * 0.01 - 2.0 * time); }
float hash(vec2 p) { return -1.0 + 2.0 * fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453123); }
float pnoise(vec2 p) {
  vec2 i = floor(2.0 * p);
  vec2 f = fract(2.0 * p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float n = mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x),
                u.y);
  return (n + 1.0) / 2.0;
}
float noise(vec2 p) { return clamp(pnoise(p + 6.0 * time) + pnoise(p - 4.0 * time), 0.96, 1.0); }
vec2 crt(vec2 coord, float bend) {
  vec2 c = (coord - 0.5) * 2.0;
  c = c * 0.5;
  c.x = c.x * (1.0 + (abs(c.y) / bend) * (abs(c.y) / bend));
  c.y = c.y * (1.0 + (abs(c.x) / bend) * (abs(c.x) / bend));
  return c + 0.5;
}
vec2 colorshift(vec2 uv, float amount, float r) {
  return vec2(uv.x + amount * r + kick * amount * r * sin(25.0 * uv.y + 20.0 * time), uv.y);
}
float vignette(vec2 uv) {
  vec2 w = (uv - 0.5) * 0.98;
  return clamp(pow(cos(3.1415 * w.x), 1.3) * pow(cos(3.1415 * w.y), 1.3) * 50.0, 0.0, 1.0);
}
)";

// Reads each channel with its own shift amount (0.025, 0.01 and 0.024) through the colour shift
// and then the bend. It blends in 5% of the scan-line mix, then multiplies by the vignette and by
// a noise flicker clamped to the range 0.96 to 1. Alpha starts at 0 before the blend.
const char* const literalCrtMain = R"(
void main() {
  vec2 uv = gl_FragCoord.xy / vec2(640.0, 480.0);
  vec2 crtUv = crt(uv, 2.0);
  float r = pnoise(vec2(0.4 * time, 0.8 * time));
  float shift = 0.2 * r + 2.0 * kick;
  float red = texture2D(iChannel0, crt(colorshift(uv, 0.025, shift), 2.0)).r;
  float green = texture2D(iChannel0, crt(colorshift(uv, 0.01, shift), 2.0)).g;
  float blue = texture2D(iChannel0, crt(colorshift(uv, 0.024, shift), 2.0)).b;
  vec4 colour = vec4(red, green, blue, 0.0);
  float s = scanline(crtUv);
  float w = slowscan(crtUv);
  vec4 m = vec4(mix(s, w, 0.5));
  gl_FragColor = mix(colour, m, 0.05) * vignette(uv) * noise(uv * (63.0 * 2.0));
}
)";

// Red is the pnoise call the CRT uses for its shift, and green is the same call with its arguments
// swapped. The output does not depend on the pixel, so a 1x1 target is enough.
const char* const crtNoiseProbeMain = R"(
void main() {
  gl_FragColor = vec4(pnoise(vec2(0.4 * time, 0.8 * time)), pnoise(vec2(0.8 * time, 0.4 * time)), 0.0, 1.0);
}
)";

// The compile status is not read here; a failed stage shows up when the program fails to link, and
// its log is reported then.
GLuint compileLiteral(GLenum kind, const char* source) {
  const GLuint shader = glEntryPoints.glCreateShader(kind);
  glEntryPoints.glShaderSource(shader, 1, &source, nullptr);
  glEntryPoints.glCompileShader(shader);
  return shader;
}

GLuint buildLiteral(const char* vertex, const char* fragment) {
  const GLuint program = glEntryPoints.glCreateProgram();
  glEntryPoints.glAttachShader(program, compileLiteral(GL_VERTEX_SHADER, vertex));
  glEntryPoints.glAttachShader(program, compileLiteral(GL_FRAGMENT_SHADER, fragment));
  glEntryPoints.glLinkProgram(program);
  GLint linked = GL_FALSE;
  glEntryPoints.glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // On link failure the vertex, fragment and program logs go into the current test's failure
  // message, and 0 is returned.
  if (linked != GL_TRUE) {
    const ProgramLogs logs = driverLogs(program);
    ADD_FAILURE() << "a literal program does not build:\n" << logs.vertex << logs.fragment << logs.program;
    return 0;
  }
  // Samplers read unit 0, as the product's do.
  glEntryPoints.glUseProgram(program);
  // glUniform1i sets values on the program in use, hence the glUseProgram call before it. A
  // program without one of these samplers, such as the cube, gets location -1, and GL ignores the
  // call.
  glEntryPoints.glUniform1i(glEntryPoints.glGetUniformLocation(program, "iChannel0"), 0);
  glEntryPoints.glUniform1i(glEntryPoints.glGetUniformLocation(program, "textureSampler"), 0);
  // Unbinding the program returns later drawing to fixed function.
  glEntryPoints.glUseProgram(0);
  return program;
}
}  // namespace

GLuint literalCubeProgram() {
  // The static is initialised once per process and only on the first call. A failed build stores
  // 0, and later calls return that 0 without trying again.
  static const GLuint program = buildLiteral(literalCubeVertex, literalCubeFragment);
  return program;
}

GLuint literalFxaaProgram() {
  static const GLuint program = buildLiteral(literalPassThroughVertex, literalFxaaFragment);
  return program;
}

GLuint literalBackgroundProgram() {
  static const GLuint program = buildLiteral(literalPassThroughVertex, literalBackgroundFragment);
  return program;
}

GLuint literalCrtProgram() {
  static const GLuint program =
      buildLiteral(literalPassThroughVertex, (std::string(literalCrtFunctions) + literalCrtMain).c_str());
  return program;
}

GLuint crtNoiseProbeProgram() {
  static const GLuint program =
      buildLiteral(literalPassThroughVertex, (std::string(literalCrtFunctions) + crtNoiseProbeMain).c_str());
  return program;
}
