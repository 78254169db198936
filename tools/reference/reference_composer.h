#pragma once
// The reference composer: a second copy of the frame composer, its five passes and every rule of
// time and place they follow (curves, poses, layouts, the quit time), as they drew when it was
// written, kept beside the product as what any faster way of drawing a frame must match byte for
// byte. It reads the same shared frame state (time, quit request, kicks), graphics resources and
// texts, which are inputs; nothing of the product's arithmetic or drawing reaches it, so a fault
// written into either cannot move both sides of a comparison. It is never changed to follow the
// product: a difference it shows is the product's to explain.
#include <cstdint>

namespace reference {

// The reference's own text cursor: the boot screen reads where the last typed line left it, in
// this chain's previous frames as well as this one.
extern int32_t cursorX;
extern int32_t cursorY;

// Stores ms in elapsedMs and draws the frame into the window's back buffer through the five
// passes in order, each finding the GL state the previous one left; false, drawing nothing, when
// the quit time has run out.
bool composeFrameAt(int32_t ms);

}  // namespace reference
