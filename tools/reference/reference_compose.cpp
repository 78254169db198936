/*
 * Runs the reference frame. It stores the time and stops if the quit time has run out. Otherwise
 * it draws the cube view, then the main scene and the boot screen into their textures, then the
 * box wall, and finally the CRT pass to the window. The main scene and the boot screen share
 * flatTarget, which is reattached to a fresh texture and cleared before each. setup2DView and
 * setupPerspectiveView here are the view helpers the passes share.
 */
#include "tools/reference/reference_composer.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {
namespace {

void bindFlatTarget(GLuint texture, float red, float green, float blue) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The program ends once the exit screen has had its three seconds; the frame at exactly +3000 is
// still drawn.
bool quitTimeRunOut() { return quitRequested && quitRequestMs + 3000 < elapsedMs; }

}  // namespace

void setup2DView(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // y runs downward from (0, 0) at the top-left pixel.
  glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

void setupPerspectiveView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect = 640.0f / 480.0f;
  gluPerspective(60.0, aspect, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
}

bool composeFrameAt(int32_t ms) {
  elapsedMs = ms;
  // Checked before any GL call, so a refused frame changes nothing.
  if (quitTimeRunOut()) return false;
  renderCubeView();
  bindFlatTarget(demoResources.mainSceneTexture, 0.0f, 0.0f, 0.0f);
  drawMainScene();
  // The boot screen starts from a clear colour of (51, 85, 119)/255.
  bindFlatTarget(demoResources.bootScreenTexture, 51.0f / 255.0f, 85.0f / 255.0f, 119.0f / 255.0f);
  drawBootScreen();
  drawBoxWall();
  drawCrtPass();
  return true;
}

}  // namespace reference
