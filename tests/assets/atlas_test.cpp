// The two glyph atlases: every glyph inside its cell's allowed area, big-font ink within its
// advance, small-font rows doubled.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/embedded.h"
#include "assets/texts.h"

namespace {

// Holds only the alpha channel; at() does no bounds check, so callers keep x and y inside width
// and height.
struct Atlas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
  int at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
};

Atlas load(const unsigned char* bytes, std::size_t length) {
  Atlas a;
  int channels = 0;
  // Asking for four channels puts alpha at byte 3 of every pixel, whatever the PNG stores; a
  // failed decode leaves alpha empty, which the tests catch.
  stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(length), &a.width, &a.height, &channels, 4);
  if (data) {
    for (int i = 0; i < a.width * a.height; ++i) a.alpha.push_back(data[i * 4 + 3]);
    stbi_image_free(data);
  }
  return a;
}

// One big-font cell's alpha, 18 x 18, row-major.
std::vector<int> bigCell(const Atlas& a, int glyph) {
  std::vector<int> cell;
  // Cells are 18 px square, 26 to a row of 468 px, so glyph 30 starts at (4 * 18, 1 * 18) = (72,
  // 18).
  const int cx = (glyph % 26) * 18, cy = (glyph / 26) * 18;
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 18; ++x) cell.push_back(a.at(cx + x, cy + y));
  }
  return cell;
}

// The cell's ink cropped to its bounding box, for comparing shapes placed differently.
std::vector<int> cropped(const std::vector<int>& cell) {
  // The bounds start past the opposite edges so the first ink pixel replaces them; an empty cell
  // yields {-19, -19} and no pixels.
  int left = 18, right = -1, top = 18, bottom = -1;
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 18; ++x) {
      if (!cell[y * 18 + x]) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // The box's size leads the pixels, so two shapes of different size never compare equal.
  std::vector<int> out{right - left, bottom - top};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) out.push_back(cell[y * 18 + x]);
  }
  return out;
}

TEST(BigFontAtlas, InkStaysInsideTheGlyphAreaAndItsAdvance) {
  const Atlas a = load(bigFontPng, bigFontPngSize);
  ASSERT_EQ(a.width, 468);
  ASSERT_EQ(a.height, 72);
  // 468 x 72 holds 26 x 4 = 104 cells, but glyphAdvance covers only the first 96 codes; the last 8
  // cells get advance 0.
  for (int glyph = 0; glyph < 104; ++glyph) {
    SCOPED_TRACE(glyph + 32);
    const std::vector<int> cell = bigCell(a, glyph);
    const int advance = glyph < 96 ? glyphAdvance[glyph] : 0;
    int ink = 0, soft = 0;
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 18; ++x) {
        const int alpha = cell[y * 18 + x];
        if (alpha == 0) continue;
        ++ink;
        if (alpha < 255) ++soft;
        // Ink must stay in columns 1..13 and rows 6..17 of the cell.
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 13);
        ASSERT_GE(y, 6);
        ASSERT_LE(y, 17);
        // A zero advance draws the next glyph over this one; there is nothing to fit.
        if (advance > 0) {
          ASSERT_LT(x, advance) << "ink at column " << x;
        }
      }
    }
    // Cell 0 is the space and cell 95 is code 127; cells 96 and up are spare.
    const bool drawn = glyph >= 1 && glyph <= 94;  // space, code 127 and the spare cells are empty
    EXPECT_EQ(ink > 0, drawn);
    if (drawn) {
      EXPECT_GT(soft, 0) << "edges are soft";
    }
  }
}

TEST(BigFontAtlas, LowerCaseCodesHoldTheCapitalShapes) {
  const Atlas a = load(bigFontPng, bigFontPngSize);
  ASSERT_FALSE(a.alpha.empty());
  for (int code = 'a'; code <= 'z'; ++code) {
    SCOPED_TRACE(static_cast<char>(code));
    // A lower-case code's cell, moved 32 cells back, is the capital's cell; cropping first lets
    // the same shape sit at a different offset.
    EXPECT_EQ(cropped(bigCell(a, code - 32)), cropped(bigCell(a, code - 32 - 32)));
  }
}

TEST(BigFontAtlas, NarrowGlyphsAreNarrow) {
  const Atlas a = load(bigFontPng, bigFontPngSize);
  ASSERT_FALSE(a.alpha.empty());
  for (char c : {'I', 'i', '1', '!', '.', ':', '\'', '-'}) {
    SCOPED_TRACE(c);
    const std::vector<int> cell = bigCell(a, c - 32);
    int right = -1;
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 18; ++x) {
        if (cell[y * 18 + x]) right = std::max(right, x);
      }
    }
    EXPECT_GE(right, 1);
    // The rightmost ink column is at most 8 for '-' and 'i', 4 for '1' and 3 for the rest.
    EXPECT_LE(right, c == '-' || c == 'i' ? 8 : c == '1' ? 4 : 3);
  }
}

TEST(SmallFontAtlas, EveryGlyphIsAnEightByEightDesignWithDoubledRows) {
  const Atlas a = load(smallFontPng, smallFontPngSize);
  ASSERT_EQ(a.width, 256);
  ASSERT_EQ(a.height, 48);
  for (int glyph = 0; glyph < 96; ++glyph) {
    SCOPED_TRACE(glyph + 32);
    // 8 x 16 cells, 32 to a row of 256 px and three rows in 48 px, give 96 glyphs.
    const int cx = (glyph % 32) * 8, cy = (glyph / 32) * 16;
    int ink = 0;
    // Stepping over even rows and comparing each with the row below proves an 8 x 8 design drawn
    // at double height.
    for (int y = 0; y < 16; y += 2) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(a.at(cx + x, cy + y), a.at(cx + x, cy + y + 1)) << x << "," << y;
        if (a.at(cx + x, cy + y)) ++ink;
      }
    }
    EXPECT_EQ(ink > 0, glyph != 0) << "only the space is blank";
  }
}

TEST(SmallFontAtlas, CopyrightSignIsARingAroundAC) {
  const Atlas a = load(smallFontPng, smallFontPngSize);
  ASSERT_FALSE(a.alpha.empty());
  // Glyph 95, the last cell: ink on all four sides of the ring, clear between ring and letter.
  const int cx = 31 * 8, cy = 2 * 16;
  // Takes design coordinates 0..7 and reads the even atlas row 2y of each doubled pair.
  auto ink = [&](int x, int y) { return a.at(cx + x, cy + 2 * y) != 0; };
  EXPECT_TRUE(ink(3, 0) || ink(4, 0));
  EXPECT_TRUE(ink(3, 7) || ink(4, 7));
  EXPECT_TRUE(ink(0, 3) || ink(0, 4));
  EXPECT_TRUE(ink(7, 3) || ink(7, 4));
  // The ring is round, so its corner texels stay clear.
  EXPECT_FALSE(ink(0, 0));
  EXPECT_FALSE(ink(7, 7));
}

}  // namespace
