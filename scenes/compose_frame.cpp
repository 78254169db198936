#include "scenes/compose_frame.h"

#include "app/demo_state.h"
#include "app/frame_clock.h"
#include "app/platform.h"
#include "gfx/gl_api.h"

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
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void composeFrame() {
  sampleFrameClock();
  composeFrameAt(frameClockMs());
}
