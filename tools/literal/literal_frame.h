#pragma once
// A second, frozen copy of the frame composer and its five passes as they draw today, kept beside
// the product as the reference that any faster way of drawing a frame must match byte for byte.
// It reads the same shared frame state (time, quit request, kicks) and the same graphics
// resources, and reuses the product's pure arithmetic (curves, layouts, poses); everything that
// issues GL calls is its own, so a change to how the product draws cannot reach it.
#include <cstdint>

namespace literal {

// The reference's own text cursor: the boot screen reads where the last typed line left it, in
// this chain's previous frames as well as this one.
extern int32_t cursorX;
extern int32_t cursorY;

// Stores ms in elapsedMs and draws the frame into the window's back buffer through the five
// passes in order, each finding the GL state the previous one left; false, drawing nothing, when
// the quit time has run out.
bool composeFrameAt(int32_t ms);

}  // namespace literal
