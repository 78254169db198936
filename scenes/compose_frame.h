#pragma once
// Draws one complete frame into the back buffer from a fresh clock reading; the caller swaps.
// Posts the quit message instead once the exit screen has had its 3,000 ms.
#include <cstdint>

void composeFrame();

// The frame of composeFrame for a given time instead of a clock sample: stores ms in elapsedMs and
// runs the five passes, or posts the quit message and returns false when the quit time has run out.
bool composeFrameAt(int32_t ms);

// True when the frame at `elapsedMs` must not be drawn because the quit time has run out.
bool quitTimeRunOut(bool quitRequested, int quitRequestMs, int elapsedMs);
