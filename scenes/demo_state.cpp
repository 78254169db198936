/*
 * Holds the frame state all passes share, and stamps each quit request with a fresh clock sample.
 */
#include "scenes/demo_state.h"

#include "platform/frame_clock.h"

int32_t elapsedMs = 0;
bool quitRequested = false;
int32_t quitRequestMs = 0;
KickSync kickSync = {0, 0};
bool calmShow = false;

void requestQuit() {
  quitRequested = true;
  sampleFrameClock();
  quitRequestMs = frameClockMs();
}
