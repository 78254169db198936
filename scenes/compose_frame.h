#pragma once
// Draws one complete frame into the back buffer from a fresh clock reading; the caller swaps.
// Posts the quit message instead once the exit screen has had its 3,000 ms.
void composeFrame();

// True when the frame at `elapsedMs` must not be drawn because the quit time has run out.
bool quitTimeRunOut(bool quitRequested, int quitRequestMs, int elapsedMs);
