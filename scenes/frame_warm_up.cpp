#include "scenes/frame_warm_up.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "gfx/graphics_startup.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"

namespace {

struct WarmUpMoment {
  int32_t ms;
  KickSync kick;
  bool quit;
  int32_t quitMs;
};

// Between them these reach every state combination a frame can meet: the insert-disk wipe, the
// strips, the wall mid-turn with a kick, the exit screen over the main scene. The last is the
// show's first frame, black, so a window system that shows the front buffer before the first real
// swap shows what that swap will.
const WarmUpMoment warmUpMoments[] = {
    {3000, {0, 0}, false, 0},
    {21500, {21440, 1}, false, 0},
    {45000, {44960, 2}, true, 44000},
    {0, {0, 0}, false, 0},
};

struct SharedState {
  int32_t elapsedMs;
  bool quitRequested;
  int32_t quitRequestMs;
  KickSync kickSync;
  int32_t cursorX, cursorY;
  GLint program;
  GLint framebuffer;
};

SharedState saveSharedState() {
  SharedState s{elapsedMs, quitRequested, quitRequestMs, kickSync, cursorX, cursorY, 0, 0};
  glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
  return s;
}

void restoreSharedState(const SharedState& s) {
  elapsedMs = s.elapsedMs;
  quitRequested = s.quitRequested;
  quitRequestMs = s.quitRequestMs;
  kickSync = s.kickSync;
  cursorX = s.cursorX;
  cursorY = s.cursorY;
  // The strips reseed the generator, whose state cannot be read back: seeding it again and
  // replaying the wall's draws leaves it where start-up did, since nothing else draws in between.
  int32_t delays[25];
  fillWallColumnDelays(delays);
  glEntryPoints.glUseProgram(static_cast<GLuint>(s.program));
  // Start-up leaves cubeViewTexture on flatTarget; the passes re-attach their own textures.
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       demoResources.cubeViewTexture, 0);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
}

}  // namespace

void warmUpFrames() {
  const SharedState saved = saveSharedState();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  for (const WarmUpMoment& m : warmUpMoments) {
    kickSync = m.kick;
    quitRequested = m.quit;
    quitRequestMs = m.quitMs;
    composeAllPassesAt(m.ms);
  }
  // The first swap pays for the window's own set-up in the driver.
  platformSwapBuffers();
  glFinish();

  // Every frame ends on framebuffer 0, where start-up left it, so the attributes pop onto the
  // framebuffer they were pushed from.
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  restoreSharedState(saved);
  startFrameClock();
}
