#pragma once
// Anti-aliased glyph rendering from the outline fonts of the build machine.
#include <cstdint>
#include <string>
#include <vector>

// Where Debian's font package puts the faces the pictures use.
inline const std::string fontDirectory = "/usr/share/fonts/truetype/dejavu/";

struct GlyphImage {
  int width = 0;
  int height = 0;
  int left = 0;         // pixels from the pen position to the bitmap's left edge
  int top = 0;          // pixels from the baseline up to the bitmap's top row
  float advance = 0;    // horizontal pen step in pixels
  std::vector<std::uint8_t> coverage;  // width x height, top row first
};

struct FontFace {
  void* library = nullptr;
  void* face = nullptr;
};

// Opens the font file; false (and nothing to close) if FreeType cannot read it.
bool openFont(const std::string& path, FontFace& font);
void closeFont(FontFace& font);

// Renders one character at an em size of `emPixels`, squeezed horizontally by `scaleX`, then
// turned by `angle` radians (counter-clockwise as seen) and its strokes thickened by `embolden` pixels.
GlyphImage renderGlyph(FontFace& font, unsigned codepoint, float emPixels, float scaleX = 1.0f, float angle = 0.0f,
                       float embolden = 0.0f);

// Renders one character for a small size: the outline is fitted to the pixel grid vertically, so
// baselines and cap heights are crisp, and squeezed horizontally by `scaleX`.
GlyphImage renderGridGlyph(FontFace& font, unsigned codepoint, float emPixels, float scaleX);
