/*
 * Sets up the two kinds of view and runs the frame's five passes in a fixed order. The cube view
 * comes first, then the main scene and the boot screen each drawn into its own texture, then the
 * box wall that shows those textures, and finally the CRT pass to the window. The main scene and
 * the boot screen share flatTarget, which is reattached to a different texture and cleared before
 * each.
 */
#include "tools/literal/literal_frame.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "tools/literal/literal_passes.h"

namespace literal {
namespace {

void bindFlatTarget(GLuint texture, float red, float green, float blue) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void setup2DView(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped, so y grows downward and (0, 0) is the top-left pixel.
  glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

void setupPerspectiveView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect = 640.0f / 480.0f;
  // Uses a 60 degree vertical field of view at a 640:480 aspect, with a depth range of 1 to 100.
  gluPerspective(60.0, aspect, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
}

bool composeFrameAt(int32_t ms) {
  elapsedMs = ms;
  // The quit check comes before any pass, so a frame that has run out leaves every target
  // untouched.
  if (quitTimeRunOut(quitRequested, quitRequestMs, elapsedMs)) return false;
  renderCubeView();
  bindFlatTarget(demoResources.mainSceneTexture, 0.0f, 0.0f, 0.0f);
  drawMainScene();
  bindFlatTarget(demoResources.bootScreenTexture, 51.0f / 255.0f, 85.0f / 255.0f, 119.0f / 255.0f);
  drawBootScreen();
  drawBoxWall();
  drawCrtPass();
  return true;
}

}  // namespace literal
