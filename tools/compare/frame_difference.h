#pragma once
// How two frames of the window differ, pixel by pixel.
#include <cstdint>

struct FrameDifference {
  int64_t pixels;                 // pixels whose colour differs in any channel; 0 when identical
  int left, top, right, bottom;   // smallest rectangle holding them, inclusive, top row 0
  int largest;                    // largest difference of one channel, 0..255
};

// Compares two width x height RGB pictures (top row first).
FrameDifference compareFrames(const unsigned char* a, const unsigned char* b, int width, int height);
