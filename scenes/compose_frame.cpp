#include "scenes/compose_frame.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "scenes/boot_screen.h"
#include "scenes/box_wall.h"
#include "scenes/crt_pass.h"
#include "scenes/cube_view.h"
#include "scenes/demo_state.h"
#include "scenes/main_scene.h"

namespace {

// flatTarget serves three passes: each binds it and attaches its own texture instead of owning a
// framebuffer. The boot screen pass finds flatTarget already bound by the main scene pass; binding
// it again costs nothing and lets the pass run alone.
void bindFlatTarget(GLuint texture, float red, float green, float blue) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void mainScenePass() {
  bindFlatTarget(demoResources.mainSceneTexture, 0.0f, 0.0f, 0.0f);
  drawMainScene();
}

void bootScreenPass() {
  bindFlatTarget(demoResources.bootScreenTexture, 51.0f / 255.0f, 85.0f / 255.0f, 119.0f / 255.0f);
  drawBootScreen();
}

}  // namespace

const FramePass framePasses[framePassCount] = {
    {"cube view", renderCubeView},
    {"main scene", mainScenePass},
    {"boot screen", bootScreenPass},
    {"box wall", drawBoxWall},
    {"crt", drawCrtPass},
};

bool quitTimeRunOut(bool requested, int requestMs, int nowMs) {
  // Strict: the frame at exactly +3000 is still drawn.
  return requested && requestMs + 3000 < nowMs;
}

bool composeFrameAt(int32_t ms) {
  elapsedMs = ms;
  if (quitTimeRunOut(quitRequested, quitRequestMs, elapsedMs)) {
    platformPostQuit(0);
    return false;
  }
  for (const FramePass& pass : framePasses) pass.run();
  return true;
}

void composeFrame() {
  sampleFrameClock();
  composeFrameAt(frameClockMs());
}
