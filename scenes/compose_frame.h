#pragma once
// Draws one complete frame into the back buffer from a fresh clock reading; the caller swaps.
// Posts the quit message instead once the exit screen has had its 3,000 ms.
#include <cstdint>

void composeFrame();

// The frame of composeFrame for a given time instead of a clock sample: stores ms in elapsedMs and
// runs the five passes, or posts the quit message and returns false when the quit time has run out.
bool composeFrameAt(int32_t ms);

// The five passes of a frame in drawing order, each binding and clearing its own target; for tools
// that time or inspect one pass while drawing exactly what the frame draws.
struct FramePass {
  const char* name;
  void (*run)();
};
constexpr int framePassCount = 5;
extern const FramePass framePasses[framePassCount];

// True when the frame at `elapsedMs` must not be drawn because the quit time has run out.
bool quitTimeRunOut(bool quitRequested, int quitRequestMs, int elapsedMs);
