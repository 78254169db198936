#pragma once
// The 8x8 design of the small font, shared by the font atlas and the shell window's title.

// Rows of glyph (code - 32), top row first: smallFontGlyphRows[glyph * 8 + row], each a string of
// eight characters where '#' marks ink.
extern const char* const smallFontGlyphRows[96 * 8];

// True if the pixel at column x, row y of the glyph for `code` is ink.
inline bool smallFontInk(int code, int x, int y) {
  return smallFontGlyphRows[(code - 32) * 8 + y][x] == '#';
}
