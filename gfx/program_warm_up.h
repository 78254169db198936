#pragma once
// Drivers that compile shaders lazily (llvmpipe does it at a program's first draw) would stall the
// first frames; drawing each program once during start-up moves that cost before demo time 0.

// Draws each of the four programs over a few pixels with the target, texture and blend state its
// pass uses, waits for the driver, and restores the start-up state: program 0, framebuffer 0,
// flatTarget on cubeViewTexture, wallTexture bound, blending off, front face counter-clockwise,
// identity matrices and the 640x480 viewport.
void warmUpPrograms();
