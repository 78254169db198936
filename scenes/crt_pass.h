#pragma once
// The last pass of a frame: the box wall's picture drawn to the window through the CRT program.

// Draws wallTexture over the whole window (framebuffer 0) through crtProgram for elapsedMs and
// the kick record; leaves the 2D view, clockwise front faces, blending and lighting off, program 0.
void drawCrtPass();
