#pragma once
// The state every pass of a frame reads: the frame time, the quit request and the kick record.
// Written only on the main thread (frame composer, quit request, main loop).
#include <cstdint>

// Show time at which the song starts: the main loop starts it, the boot screen's strips begin.
constexpr int32_t musicStartMs = 13700;

// Milliseconds from the end of graphics start-up to this frame's clock sample.
extern int32_t elapsedMs;
// Set by every Escape key-down and window close, each time with a fresh clock reading.
extern bool quitRequested;
extern int32_t quitRequestMs;

struct KickSync {
  int32_t lastKickMs;  // elapsedMs of the frame before the latest kick
  uint32_t neonIndex;  // 0, 1, 2, stepped on each kick
};
extern KickSync kickSync;

// The calm show, for viewers who asked for it: whatever would flash fast over much of the screen
// is drawn so that it changes only a few times a second; everything else is drawn as always. Off
// unless the web page's choice or the capture tool sets it before the show starts; the desktop
// program never does.
extern bool calmShow;

// Records a quit request with the clock reading of this moment.
void requestQuit();
