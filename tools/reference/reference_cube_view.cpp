/*
 * Works out the cube shader's inputs from elapsedMs and the kick state, then draws them into
 * cubeViewTexture through flatTarget as one quad covering 250x190. The inputs are a slow time, a
 * damped swing after the last kick, a plain kick pulse, a ramp that falls from 1 to 0 late in the
 * demo, and a neon colour picked by the kick count. The view, winding and framebuffer are put back
 * afterwards for the next pass.
 */
#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {
namespace {

struct NeonColor {
  int red, green, blue;
};
const NeonColor neonColors[3] = {
    {255, 110, 199},
    {103, 200, 255},
    {131, 245, 44},
};

// Four back-to-back ramps weighted 1, -1.5, 0.75 and -0.25 sum to 0 once all are done. The swing
// therefore reaches 1 by k+40, -0.5 by k+120 and 0.25 by k+280, and settles at 0 by k+470.
float cubeKick(int32_t t, int32_t k) {
  const float now = static_cast<float>(t);
  float a = smoothRamp(static_cast<float>(k), static_cast<float>(k + 40), now);
  float b = smoothRamp(static_cast<float>(k + 40), static_cast<float>(k + 120), now);
  float c = smoothRamp(static_cast<float>(k + 120), static_cast<float>(k + 280), now);
  float d = smoothRamp(static_cast<float>(k + 280), static_cast<float>(k + 470), now);
  float swing = static_cast<float>(a - 1.5 * b + 0.75 * c - 0.25 * d);
  // Whatever the kicks, the swing is 0 before 23000 ms.
  return t < 23000 ? 0.0f : swing;
}

float move(int32_t t) {
  // The result is 1 up to 35700 ms and falls to 0 by 38700.
  const float ramp = smoothRamp(35700.0f, 38700.0f, static_cast<float>(t));
  return static_cast<float>(1.0 - static_cast<double>(ramp));
}

struct CubeUniforms {
  float time, kick, kick2, move;
  float neon[3];
};

CubeUniforms cubeUniforms() {
  // The colour steps through the three entries as neonIndex counts up.
  const NeonColor& neon = neonColors[kickSync.neonIndex % 3];
  CubeUniforms u;
  // Time is in tenths of a second: 10000 ms gives 1.0.
  u.time = static_cast<float>(elapsedMs * 0.0001);
  u.kick = cubeKick(elapsedMs, kickSync.lastKickMs);
  u.kick2 = static_cast<float>(kickPulse(1000));
  u.move = move(elapsedMs);
  // Channels are divided by 256, so 255 gives 255/256, about 0.996.
  u.neon[0] = neon.red / 256.0f;
  u.neon[1] = neon.green / 256.0f;
  u.neon[2] = neon.blue / 256.0f;
  return u;
}

}  // namespace

void renderCubeView() {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       demoResources.cubeViewTexture, 0);
  setup2DView(250, 190);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  const CubeUniforms u = cubeUniforms();
  glEntryPoints.glUseProgram(demoResources.cubeProgram);
  glEntryPoints.glUniform1f(demoResources.cubeTimeLocation, u.time);
  glEntryPoints.glUniform1f(demoResources.cubeKickLocation, u.kick);
  glEntryPoints.glUniform1f(demoResources.cubeKick2Location, u.kick2);
  glEntryPoints.glUniform3f(demoResources.cubeNeonLocation, u.neon[0], u.neon[1], u.neon[2]);
  glEntryPoints.glUniform1f(demoResources.cubeMoveLocation, u.move);

  glDisable(GL_BLEND);
  glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(250, 0);
  glVertex2i(250, 190);
  glVertex2i(0, 190);
  glEnd();

  glEntryPoints.glUseProgram(0);
  glFrontFace(GL_CCW);
  setup2DView(640, 480);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace reference
