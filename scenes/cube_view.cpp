#include "scenes/cube_view.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"
#include "scenes/timeline_curves.h"

const NeonColor neonColors[3] = {
    {255, 110, 199},
    {103, 200, 255},
    {131, 245, 44},
};

float cubeKick(int32_t t, int32_t k) {
  const float now = static_cast<float>(t);
  float a = smoothRamp(static_cast<float>(k), static_cast<float>(k + 40), now);
  float b = smoothRamp(static_cast<float>(k + 40), static_cast<float>(k + 120), now);
  float c = smoothRamp(static_cast<float>(k + 120), static_cast<float>(k + 280), now);
  float d = smoothRamp(static_cast<float>(k + 280), static_cast<float>(k + 470), now);
  float swing = static_cast<float>(a - 1.5 * b + 0.75 * c - 0.25 * d);
  return t < 23000 ? 0.0f : swing;
}

float move(int32_t t) {
  const float ramp = smoothRamp(35700.0f, 38700.0f, static_cast<float>(t));
  return static_cast<float>(1.0 - static_cast<double>(ramp));
}

bool cubeInView(int32_t t) {
  // At move 1 the cube's centre sits at x = 8.5 - 0.7 kick >= 7.8 (the swing never passes 1), and
  // every point of it within 2.74 of that. The rays the view marches leave through z = 4 at
  // |x| <= 4.67, so none comes within 3.1 of the centre: every pixel stays transparent black.
  return move(t) < 1.0f;
}

CubeUniforms cubeUniforms() {
  const NeonColor& neon = neonColors[kickSync.neonIndex % 3];
  CubeUniforms u;
  u.time = static_cast<float>(elapsedMs * 0.0001);
  u.kick = cubeKick(elapsedMs, kickSync.lastKickMs);
  u.kick2 = static_cast<float>(kickPulse(1000));
  u.move = move(elapsedMs);
  // 256, not 255: a full channel arrives as 0.99609375.
  u.neon[0] = neon.red / 256.0f;
  u.neon[1] = neon.green / 256.0f;
  u.neon[2] = neon.blue / 256.0f;
  return u;
}

namespace {

// What the pass leaves for the main scene after it: no program, counter-clockwise front faces and
// the whole window's 2D view on framebuffer 0.
void finishCubeViewState() {
  glEntryPoints.glUseProgram(0);
  glFrontFace(GL_CCW);
  setup2DView(640, 480);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
  drawViewQuad(250, 190);
  finishCubeViewState();
}

void leaveCubeViewStateOnly() {
  glDisable(GL_BLEND);
  finishCubeViewState();
  glLoadIdentity();  // the model-view, as the pass leaves it
}
