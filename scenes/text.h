#pragma once
// Text from the two glyph atlases: the glyph quad, the typed small-font line with the boot screen's
// text cursor, the centred title and the paged greetings. Everything is drawn at the call into the
// bound target, through the caller's view and model-view matrix.
#include <cstdint>

#include "gfx/gl_api.h"

// The boot screen's text cursor, in the coordinates last passed to typedText; 0 at start.
extern int32_t cursorX;
extern int32_t cursorY;

// Draws cell glyphIndex of an atlas with its top-left corner at (x, y), scale times the cell size.
void drawGlyph(int glyphIndex, int x, int y, int atlasWidth, int atlasHeight, int cellWidth,
               int cellHeight, float scale, GLuint texture);
// Draws text in the small font at (x, y), one more character every 3 ms from startMs, and moves
// the cursor just past the last character shown (to (x, y) for an empty text once it is due).
void typedText(int x, int y, const char* text, int startMs);
// Moves the cursor exactly as typedText would, drawing nothing: for a pass left out because no
// pixel of it can show, whose typing still places the cursor for the passes after it.
void typedTextCursor(int x, int y, const char* text, int startMs);
// Draws the 17-character title in the big font, centred on x = 320 with its top at y = 240.
void drawTitle();
// Draws the greeting page due at elapsedMs (none before 36,200 ms); enables blending regardless.
void drawGreetingPages();
// Draws one greeting page (0..3) as it looks pageMs (0..19,999) after the page began.
void drawGreetingPage(int page, int pageMs);

// The pure arithmetic behind the drawing, kept apart so it can be checked without a context.

// Texture coordinates of one atlas cell; t0 is the cell's top row.
struct GlyphCell {
  double s0, t0, s1, t1;
};
GlyphCell glyphCell(int glyphIndex, int atlasWidth, int atlasHeight, int cellWidth, int cellHeight);

// What typedText shows of a text of `length` characters at nowMs, and where it leaves the cursor.
struct TypedLine {
  int visible;        // characters drawn, from the first
  bool movesCursor;   // false while nothing is due: the cursor keeps its old place
  int cursorX, cursorY;
};
TypedLine typedLine(int x, int y, int length, int startMs, int nowMs);

// Left edge of the first title glyph: 320 minus half the summed advances, truncated.
int titleStartX();

// Which greeting page shows at elapsedMs and how far into it; visible is false before 36,200 ms.
struct GreetingTime {
  bool visible;
  int page;
  int pageMs;
};
GreetingTime greetingTime(int32_t elapsedMs);

// Letter n of a page, resting at (restX, restY), at pageMs: its mark, colour alpha and drawn corner.
struct GreetingLetter {
  int markMs;
  float alpha;
  float dx, dy;  // offset from the resting place
  int x, y;      // truncated top-left corner of the glyph
};
GreetingLetter greetingLetter(int n, int restX, int restY, int pageMs);
