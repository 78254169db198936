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

// Everything on the window comes through the wall: its front faces carry the boot screen, its
// back faces the main scene, and the main scene shows the cube view while the cube is in it,
// unless the exit screen covers it.
WallFacesShown facesAtElapsedMs() { return wallFacesShown(demoResources.wallColumnDelays, elapsedMs); }
bool cubeViewCanShow() { return facesAtElapsedMs().back && !quitRequested && cubeInView(elapsedMs); }
bool mainSceneCanShow() { return facesAtElapsedMs().back; }
bool bootScreenCanShow() { return facesAtElapsedMs().front; }
// The wall and the CRT pass make the picture itself.
bool alwaysShows() { return true; }

// Draws the frame at ms, all passes or only what can show; false when the quit time has run out.
bool runFrame(int32_t ms, bool allPasses, const PassObserver* observer) {
  elapsedMs = ms;
  if (quitTimeRunOut(quitRequested, quitRequestMs, elapsedMs)) return false;
  for (int p = 0; p < framePassCount; ++p) {
    const FramePass& pass = framePasses[p];
    if (observer) observer->before(p, observer->context);
    if (allPasses) {
      pass.run();
    } else if (pass.canShow()) {
      pass.runShown();
    } else {
      pass.leaveStateOnly();
    }
    if (observer) observer->after(p, observer->context);
  }
  return true;
}

}  // namespace

const FramePass framePasses[framePassCount] = {
    {"cube view", renderCubeView, renderCubeView, cubeViewCanShow, leaveCubeViewStateOnly},
    {"main scene", mainScenePass, shownMainScenePass, mainSceneCanShow, leaveMainSceneStateOnly},
    {"boot screen", bootScreenPass, bootScreenPass, bootScreenCanShow, leaveBootScreenStateOnly},
    {"box wall", drawBoxWall, drawBoxWall, alwaysShows, nullptr},
    {"crt", drawCrtPass, drawCrtPass, alwaysShows, nullptr},
};

bool quitTimeRunOut(bool requested, int requestMs, int nowMs) {
  // Strict: the frame at exactly +exitScreenMs is still drawn.
  return requested && requestMs + exitScreenMs < nowMs;
}

bool composeAllPassesAt(int32_t ms) { return runFrame(ms, true, nullptr); }

bool composeShownFrameAt(int32_t ms) { return runFrame(ms, false, nullptr); }

bool composeShownFrameAt(int32_t ms, const PassObserver& observer) { return runFrame(ms, false, &observer); }

void composeFrame() {
  sampleFrameClock();
  if (!composeShownFrameAt(frameClockMs())) platformPostQuit(0);
}
