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

void shownMainScenePass() {
  bindFlatTarget(demoResources.mainSceneTexture, 0.0f, 0.0f, 0.0f);
  if (quitRequested) {
    drawQuittingMainScene();
  } else {
    drawShownMainScene();
  }
}

void bootScreenPass() {
  bindFlatTarget(demoResources.bootScreenTexture, 51.0f / 255.0f, 85.0f / 255.0f, 119.0f / 255.0f);
  drawBootScreen();
}

// The wall and the CRT pass make the picture itself and are never left out.
void nothingToSkip() {}

bool runFrame(int32_t ms, bool onlySeen, const PassObserver* observer) {
  elapsedMs = ms;
  if (quitTimeRunOut(quitRequested, quitRequestMs, elapsedMs)) {
    platformPostQuit(0);
    return false;
  }
  bool seen[framePassCount];
  framePassesSeen(seen);
  for (int p = 0; p < framePassCount; ++p) {
    const FramePass& pass = framePasses[p];
    if (observer) observer->before(p, observer->context);
    if (!onlySeen) {
      pass.run();
    } else {
      (seen[p] ? pass.runShown : pass.skip)();
    }
    if (observer) observer->after(p, observer->context);
  }
  return true;
}

}  // namespace

const FramePass framePasses[framePassCount] = {
    {"cube view", renderCubeView, renderCubeView, skipCubeView},
    {"main scene", mainScenePass, shownMainScenePass, skipMainScene},
    {"boot screen", bootScreenPass, bootScreenPass, skipBootScreen},
    {"box wall", drawBoxWall, drawBoxWall, nothingToSkip},
    {"crt", drawCrtPass, drawCrtPass, nothingToSkip},
};

void framePassesSeen(bool seen[framePassCount]) {
  // Everything on the window comes through the wall: its front faces carry the boot screen, its
  // back faces the main scene, and the main scene shows the cube view while the cube is in it,
  // unless the exit screen covers it.
  const WallFacesShown faces = wallFacesShown(demoResources.wallColumnDelays, elapsedMs);
  seen[0] = faces.back && !quitRequested && cubeInView(elapsedMs);
  seen[1] = faces.back;
  seen[2] = faces.front;
  seen[3] = true;
  seen[4] = true;
}

bool quitTimeRunOut(bool requested, int requestMs, int nowMs) {
  // Strict: the frame at exactly +3000 is still drawn.
  return requested && requestMs + 3000 < nowMs;
}

bool composeFrameAt(int32_t ms) { return runFrame(ms, false, nullptr); }

bool composeShownFrameAt(int32_t ms) { return runFrame(ms, true, nullptr); }

bool composeShownFrameAt(int32_t ms, const PassObserver& observer) { return runFrame(ms, true, &observer); }

void composeFrame() {
  sampleFrameClock();
  composeShownFrameAt(frameClockMs());
}
