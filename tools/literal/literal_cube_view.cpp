/*
 * Draws the cube shader into cubeViewTexture through flatTarget as a single quad covering its
 * 250x190 area, using the frame's uniforms from cubeUniforms. It then restores the 640x480 view,
 * GL_CCW and the default framebuffer, which the following passes expect.
 */
#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "scenes/cube_view.h"
#include "tools/literal/literal_passes.h"

namespace literal {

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
  // The quad is wound to face front under GL_CW, and the default winding is restored after the
  // draw.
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

}  // namespace literal
