/*
 * Draws the wall texture through the CRT shader as one 640x480 quad into the window's framebuffer,
 * as the last pass of the frame. The shader gets the time in seconds and a kick strength.
 */
#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {

void drawCrtPass() {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  setup2DView(640, 480);
  glBindTexture(GL_TEXTURE_2D, demoResources.wallTexture);
  glDisable(GL_BLEND);

  glEntryPoints.glUseProgram(demoResources.crtProgram);
  glEntryPoints.glUniform1f(demoResources.crtTimeLocation, static_cast<float>(elapsedMs * 0.001));
  // The kick uniform is half of a kick pulse with a 420 ms release, so it stays between 0 and 0.5.
  glEntryPoints.glUniform1f(demoResources.crtKickLocation, static_cast<float>(0.5 * kickPulse(420)));

  glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(640, 0);
  glVertex2i(640, 480);
  glVertex2i(0, 480);
  glEnd();

  glEntryPoints.glUseProgram(0);
  // Lighting, which the box wall turned on, is turned off here.
  glDisable(GL_LIGHTING);
}

}  // namespace reference
