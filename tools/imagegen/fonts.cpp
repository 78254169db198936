#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/texts.h"
#include "tools/imagegen/font_raster.h"
#include "tools/imagegen/pictures.h"
#include "tools/imagegen/png_out.h"
#include "tools/imagegen/small_font_glyphs.h"

namespace {

constexpr int bigCell = 18;
constexpr int bigCellsPerRow = 26;
constexpr int bigWidth = 468;
constexpr int bigHeight = 72;
constexpr int inkLeft = 1, inkRight = 13, inkTop = 6, inkBottom = 17;  // inclusive
constexpr int bigLevels = 251;  // palette entries; the last is the only opaque one

struct InkBox {
  int left, top, right, bottom;  // inclusive; right < left when the bitmap has no ink
};

InkBox inkBox(const GlyphImage& g) {
  InkBox box{g.width, g.height, -1, -1};
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.coverage[y * g.width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// Renders `codepoint` so that its ink fits `maxWidth` x `maxHeight`, shrinking only glyphs that
// would not fit at the common size (tall brackets, the narrow "1").
GlyphImage fittedGlyph(FontFace& font, unsigned codepoint, int maxWidth, int maxHeight) {
  constexpr float em = 15.0f;  // caps are 11 pixels tall at this size
  float emPixels = em;
  float scaleX = 1.0f;
  for (int attempt = 0; attempt < 40; ++attempt) {
    GlyphImage g = renderGridGlyph(font, codepoint, emPixels, scaleX);
    const InkBox box = inkBox(g);
    if (box.right < box.left) return g;
    const int w = box.right - box.left + 1;
    const int h = box.bottom - box.top + 1;
    if (w <= maxWidth && h <= maxHeight) return g;
    if (h > maxHeight) emPixels -= 0.5f;
    if (w > maxWidth) scaleX -= 0.05f;
  }
  return renderGridGlyph(font, codepoint, emPixels, scaleX);
}

// Columns the glyph for `code` may ink: 1 to 13, and left of its advance.
int inkWidthFor(int code) {
  const int advance = glyphAdvance[code - 32];
  const int right = advance > 0 ? std::min(inkRight, advance - 1) : inkRight;
  return right - inkLeft + 1;
}

// The outline face's "1" has a wide foot that cannot be squeezed into its 5-pixel advance
// without fading, so the atlas has a hand-set one: 4 columns x 11 rows of coverage, ' ' clear,
// '.' faint, '+' half, '#' solid.
const char* const narrowOne[11] = {
    " +#+", "+###", "#+##", " .##", "  ##", "  ##", "  ##", "  ##", "  ##", "  ##", "  ##",
};

GlyphImage handSetOne() {
  GlyphImage g;
  g.width = 4;
  g.height = 11;
  g.top = 11;
  for (const char* row : narrowOne) {
    for (int x = 0; x < 4; ++x) {
      const char c = row[x];
      g.coverage.push_back(c == '#' ? 255 : c == '+' ? 150 : c == '.' ? 70 : 0);
    }
  }
  return g;
}

}  // namespace

bool writeBigFont(const std::string& dir) {
  FontFace font;
  if (!openFont(fontDirectory + "DejaVuSans-Bold.ttf", font)) return false;
  std::vector<std::uint8_t> indices(bigWidth * bigHeight, 0);
  for (int code = 33; code < 127; ++code) {
    const int glyph = code - 32;
    // The texts are lower case; the atlas shows every letter as a capital.
    const unsigned shape = (code >= 'a' && code <= 'z') ? static_cast<unsigned>(code - 32) : static_cast<unsigned>(code);
    // A lower-case code takes the capital's rendering even where its own advance is wider ("i"),
    // so that both show the same shape.
    const int columns = inkWidthFor(code);
    const int maxWidth = std::min(columns, inkWidthFor(static_cast<int>(shape)));
    const int maxHeight = inkBottom - inkTop + 1;
    const GlyphImage g = code == '1' ? handSetOne() : fittedGlyph(font, shape, maxWidth, maxHeight);
    const InkBox box = inkBox(g);
    if (box.right < box.left) continue;
    const int w = box.right - box.left + 1;
    // Centre the ink in the glyph's columns; sit it on the baseline, moved only as far as it must
    // go to stay inside the rows.
    const int dx = inkLeft + (columns - w) / 2 - box.left;
    constexpr int baseline = 17;
    int dy = baseline - g.top;
    dy = std::min(dy, inkBottom - box.bottom);
    dy = std::max(dy, inkTop - box.top);
    const int cellX = (glyph % bigCellsPerRow) * bigCell;
    const int cellY = (glyph / bigCellsPerRow) * bigCell;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const int coverage = g.coverage[y * g.width + x];
        const int level = (coverage * (bigLevels - 1) + 127) / 255;
        indices[(cellY + y + dy) * bigWidth + cellX + x + dx] = static_cast<std::uint8_t>(level);
      }
    }
  }
  closeFont(font);
  std::vector<PaletteEntry> palette(bigLevels, PaletteEntry{255, 255, 255});
  std::vector<std::uint8_t> alpha(bigLevels - 1);
  for (int i = 0; i < bigLevels - 1; ++i) alpha[i] = static_cast<std::uint8_t>((i * 255 + 125) / 250);
  return writePngPalette(dir + "/big_font.png", bigWidth, bigHeight, 8, palette, alpha, indices);
}

bool writeSmallFont(const std::string& dir) {
  constexpr int width = 256, height = 48, cellsPerRow = 32;
  std::vector<std::uint8_t> indices(width * height, 0);
  for (int code = 32; code < 128; ++code) {
    const int glyph = code - 32;
    const int cellX = (glyph % cellsPerRow) * 8;
    const int cellY = (glyph / cellsPerRow) * 16;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (!smallFontInk(code, x, y)) continue;
        // Each design row fills two rows of the cell.
        indices[(cellY + 2 * y) * width + cellX + x] = 1;
        indices[(cellY + 2 * y + 1) * width + cellX + x] = 1;
      }
    }
  }
  const std::vector<PaletteEntry> palette{{0, 0, 0}, {255, 255, 255}};
  return writePngPalette(dir + "/small_font.png", width, height, 1, palette, {0}, indices);
}
