#include "gfx/program_warm_up.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"

namespace {
constexpr float warmUpSize = 2.0f;  // pixels; enough to run the program, too few to cost anything

// A clockwise quad at the top-left corner of the 2D view, as the passes draw theirs.
void drawWarmUpQuad(bool withTexCoords) {
  glBegin(GL_QUADS);
  if (withTexCoords) glTexCoord2f(0.0f, 1.0f);
  glVertex2f(0.0f, 0.0f);
  if (withTexCoords) glTexCoord2f(1.0f, 1.0f);
  glVertex2f(warmUpSize, 0.0f);
  if (withTexCoords) glTexCoord2f(1.0f, 0.0f);
  glVertex2f(warmUpSize, warmUpSize);
  if (withTexCoords) glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, warmUpSize);
  glEnd();
}

void attachToFlatTarget(GLuint texture) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}
}  // namespace

void warmUpPrograms() {
  const GlEntryPoints& gl = glEntryPoints;
  const DemoResources& r = demoResources;
  glFrontFace(GL_CW);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  // Cube view: its own small target, no blending.
  attachToFlatTarget(r.cubeViewTexture);
  setup2DView(250, 190);
  glLoadIdentity();
  gl.glUseProgram(r.cubeProgram);
  drawWarmUpQuad(false);

  // Background and anti-aliased inset: blended into the main scene picture.
  attachToFlatTarget(r.mainSceneTexture);
  setup2DView(640, 480);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, r.nameTileTexture);
  gl.glUseProgram(r.backgroundProgram);
  drawWarmUpQuad(true);
  glBindTexture(GL_TEXTURE_2D, r.cubeViewTexture);
  gl.glUseProgram(r.fxaaProgram);
  drawWarmUpQuad(true);
  glDisable(GL_BLEND);

  // CRT: the window, reading the wall picture, with multisampling off as the main scene leaves
  // it. The window is not shown yet and every frame clears it first.
  attachToFlatTarget(r.cubeViewTexture);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, r.wallTexture);
  glDisable(GL_MULTISAMPLE);
  gl.glUseProgram(r.crtMappedProgram ? r.crtMappedProgram : r.crtProgram);
  drawWarmUpQuad(false);
  gl.glUseProgram(0);
  glEnable(GL_MULTISAMPLE);

  glFinish();

  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
