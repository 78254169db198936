#include "scenes/crt_pass.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"
#include "scenes/demo_state.h"
#include "scenes/timeline_curves.h"

void drawCrtPass() {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The window is not cleared: the quad below writes every pixel's colour without blending, and
  // nothing ever tests the window's depth or stencil, so a clear could leave no trace.
  glLoadIdentity();
  setup2DView(640, 480);
  glBindTexture(GL_TEXTURE_2D, demoResources.wallTexture);
  glDisable(GL_BLEND);

  // The program reading the vignette from its texture gives the same pixels for less work.
  const DemoResources& r = demoResources;
  const bool mapped = r.crtMappedProgram != 0;
  glEntryPoints.glUseProgram(mapped ? r.crtMappedProgram : r.crtProgram);
  glEntryPoints.glUniform1f(mapped ? r.crtMappedTimeLocation : r.crtTimeLocation,
                            static_cast<float>(elapsedMs * 0.001));
  glEntryPoints.glUniform1f(mapped ? r.crtMappedKickLocation : r.crtKickLocation,
                            static_cast<float>(0.5 * kickPulse(420)));

  // The program places each pixel from its window position, so the quad needs no texture coordinates.
  glFrontFace(GL_CW);
  drawViewQuad(640, 480);

  glEntryPoints.glUseProgram(0);
  glDisable(GL_LIGHTING);
}
