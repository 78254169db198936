#pragma once
// The boot screen pass: insert-disk picture, then the desktop with the shell window, typed text,
// text cursor and pointer, and from the music's start random raster strips behind the window.
#include <cstdint>

// Draws the boot screen for elapsedMs into the bound target, which the composer has cleared to
// the desktop blue; expects the 640x480 2D view, blending on and clockwise front faces.
void drawBootScreen();
// For a frame that shows none of the boot screen: draws nothing and leaves only the state
// drawBootScreen would, the text cursor moved as the typed rows would move it, since the cursor
// carries over to later frames.
void leaveBootScreenStateOnly();
// Draws the full-height column of random opaque strips for elapsedMs; the pattern holds 35 ms
// (calmStripHoldMs in the calm show).
void drawRasterBars();

// The shell window's see-through inside in image pixels (right and bottom exclusive), with at least
// one clear texel to spare on every side: it blends to exactly the desktop beneath, so the window
// is drawn only around it.
struct ImageRect {
  int left, top, right, bottom;
};
constexpr ImageRect shellWindowInside = {5, 25, 635, 336};

// The pure arithmetic behind the drawing, kept apart so it can be checked without a context.

struct PointerPosition {
  int x, y;
};
// Top-left corner of the mouse pointer at t: a wobble near (120, 30) gliding to (600, 240).
PointerPosition pointerPosition(int32_t t);

// Upper bound of the random part of a strip's height at t: 44 at 13,700 ms, 12 from 17,700 ms.
int rasterModulus(int32_t t);

struct RasterStrip {
  int y, height;
  float red, green, blue;
};
// Enough for a column of the shortest (4 px) strips over 480 rows.
constexpr int maxRasterStrips = 120;
struct RasterPattern {
  int count;
  RasterStrip strips[maxRasterStrips];
};
// The strips for t, top to bottom, drawn from the runtime generator reseeded with t / 35.
RasterPattern rasterPattern(int32_t t);

// In the calm show the strips hold each pattern for this long, so that they change four times a
// second instead of about thirty.
constexpr int32_t calmStripHoldMs = 250;
// The time whose pattern the strips show at t: t itself, or in the calm show the start of t's
// hold (counted from the music's start), so that the pattern and its heights change together.
int32_t rasterPatternTime(int32_t t, bool calm);
