// The nine embedded pictures: their PNG encodings exactly as the asset table fixes them, and what
// the demo's decoder makes of them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "scenes/boot_screen.h"
#include "tests/assets/png_reference.h"

namespace {

struct ImageCase {
  const char* name;
  const unsigned char* bytes;
  std::size_t length;
  int width, height, bitDepth, colourType;
  int paletteEntries, transparencyEntries;  // -1: no such chunk
};

const ImageCase images[] = {
    {"logo", logoPng, logoPngSize, 538, 265, 8, 6, -1, -1},
    {"bigFont", bigFontPng, bigFontPngSize, 468, 72, 8, 3, 251, 250},
    {"glint", glintPng, glintPngSize, 17, 124, 8, 6, -1, -1},
    {"nameTile", nameTilePng, nameTilePngSize, 55, 11, 2, 3, 3, -1},
    {"logoGlow", logoGlowPng, logoGlowPngSize, 538, 265, 8, 0, -1, -1},
    {"smallFont", smallFontPng, smallFontPngSize, 256, 48, 1, 3, 2, 1},
    {"pointer", pointerPng, pointerPngSize, 11, 11, 2, 3, 4, 1},
    {"shellWindow", shellWindowPng, shellWindowPngSize, 640, 360, 2, 3, 3, 1},
    {"diskHand", diskHandPng, diskHandPngSize, 132, 133, 2, 3, 4, -1},
};

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
  const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Decoded decodeWithStb(const unsigned char* bytes, std::size_t length) {
  Decoded d;
  int channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(length), &d.width, &d.height, &channels, 4);
  if (data) {
    d.rgba.assign(data, data + static_cast<std::size_t>(d.width) * d.height * 4);
    stbi_image_free(data);
  }
  return d;
}

TEST(EmbeddedImages, EncodingsMatchTheAssetTable) {
  for (const ImageCase& c : images) {
    SCOPED_TRACE(c.name);
    const PngFacts png = readPngFacts(c.bytes, c.length);
    ASSERT_TRUE(png.valid);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.bitDepth, c.bitDepth);
    EXPECT_EQ(png.colourType, c.colourType);
    EXPECT_EQ(png.interlace, 0);
    EXPECT_EQ(png.paletteEntries, c.paletteEntries);
    EXPECT_EQ(png.transparencyEntries, c.transparencyEntries);
  }
}

// Rows are width x 4 bytes with no padding, top row first, palette and tRNS applied: the same
// bytes an independent decode of the file gives, for the odd widths too.
TEST(EmbeddedImages, DemoDecoderGivesPackedStraightRgba) {
  for (const ImageCase& c : images) {
    SCOPED_TRACE(c.name);
    const Decoded d = decodeWithStb(c.bytes, c.length);
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    const std::vector<std::uint8_t> reference = decodePngReference(readPngFacts(c.bytes, c.length));
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    EXPECT_TRUE(d.rgba == reference);
  }
}

TEST(EmbeddedImages, OpaquePicturesHaveFullAlphaEverywhere) {
  const ImageCase* opaque[] = {&images[3], &images[4], &images[8]};  // name tile, glow, disk hand
  for (const ImageCase* c : opaque) {
    SCOPED_TRACE(c->name);
    const Decoded d = decodeWithStb(c->bytes, c->length);
    ASSERT_FALSE(d.rgba.empty());
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) ASSERT_EQ(d.alpha(x, y), 255) << x << "," << y;
    }
  }
}

TEST(EmbeddedImages, GlyphAtlasesAreWhiteOnClear) {
  for (const ImageCase* c : {&images[1], &images[5]}) {
    SCOPED_TRACE(c->name);
    const PngFacts png = readPngFacts(c->bytes, c->length);
    ASSERT_GE(png.transparencyEntries, 1);
    EXPECT_EQ(png.transparency[0], 0) << "palette entry 0 is the clear background";
    const Decoded d = decodeWithStb(c->bytes, c->length);
    int clear = 0, ink = 0;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        const std::uint8_t* p = d.pixel(x, y);
        if (p[3] == 0) {
          ++clear;
          continue;
        }
        ++ink;
        ASSERT_EQ(p[0], 255);
        ASSERT_EQ(p[1], 255);
        ASSERT_EQ(p[2], 255);
      }
    }
    EXPECT_GT(ink, 0);
    EXPECT_GT(clear, ink);
  }
  // The small font is crisp: fully clear or fully opaque.
  const Decoded small = decodeWithStb(smallFontPng, smallFontPngSize);
  for (std::size_t i = 3; i < small.rgba.size(); i += 4) {
    ASSERT_TRUE(small.rgba[i] == 0 || small.rgba[i] == 255);
  }
}

TEST(EmbeddedImages, PointerAndShellWindowAreClearWhereTheyShouldBe) {
  const Decoded pointer = decodeWithStb(pointerPng, pointerPngSize);
  ASSERT_EQ(pointer.width, 11);
  EXPECT_EQ(pointer.alpha(10, 0), 0);
  EXPECT_EQ(pointer.alpha(0, 10), 0);
  EXPECT_EQ(pointer.alpha(10, 10), 0);
  EXPECT_EQ(pointer.alpha(0, 0), 255) << "the arrow's tip is at the top left";
  const PngFacts pointerFacts = readPngFacts(pointerPng, pointerPngSize);
  ASSERT_EQ(pointerFacts.transparency.size(), 1u);
  EXPECT_EQ(pointerFacts.transparency[0], 0);

  const Decoded shell = decodeWithStb(shellWindowPng, shellWindowPngSize);
  ASSERT_EQ(shell.width, 640);
  // The inside shows the desktop; the border and the title bar are opaque.
  for (int y = 40; y < 330; y += 7) {
    for (int x = 12; x < 620; x += 13) ASSERT_EQ(shell.alpha(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(shell.alpha(0, 180), 255);
  EXPECT_EQ(shell.alpha(639, 180), 255);
  EXPECT_EQ(shell.alpha(320, 359), 255);
  EXPECT_EQ(shell.alpha(320, 0), 255);
  EXPECT_EQ(shell.alpha(636, 356), 255) << "size gadget";
  const PngFacts shellFacts = readPngFacts(shellWindowPng, shellWindowPngSize);
  ASSERT_EQ(shellFacts.transparency.size(), 1u);
  EXPECT_EQ(shellFacts.transparency[0], 0);
  EXPECT_GT(shellFacts.palette[0], 2 * shellFacts.palette[1]) << "entry 0 is a dark red";
  EXPECT_LT(shellFacts.palette[0], 160);
}

TEST(EmbeddedImages, ShellWindowInsideLeftUndrawnIsClearWithATexelToSpare) {
  // The boot screen draws the window only around this rectangle; every texel in it and next to
  // it must be clear, or the window would lose pixels.
  const Decoded shell = decodeWithStb(shellWindowPng, shellWindowPngSize);
  const ImageRect& in = shellWindowInside;
  int opaque = 0;
  for (int y = in.top - 1; y <= in.bottom; ++y) {
    for (int x = in.left - 1; x <= in.right; ++x) opaque += shell.alpha(x, y) != 0;
  }
  EXPECT_EQ(opaque, 0);
}

TEST(EmbeddedImages, LogoHasAClearSurroundAndItsGlowLiesOnTheStone) {
  const Decoded logo = decodeWithStb(logoPng, logoPngSize);
  const Decoded glow = decodeWithStb(logoGlowPng, logoGlowPngSize);
  ASSERT_EQ(logo.width, 538);
  ASSERT_EQ(glow.width, 538);
  for (int x = 0; x < 538; ++x) {
    ASSERT_EQ(logo.alpha(x, 0), 0);
    ASSERT_EQ(logo.alpha(x, 264), 0);
  }
  for (int y = 0; y < 265; ++y) {
    ASSERT_EQ(logo.alpha(0, y), 0);
    ASSERT_EQ(logo.alpha(537, y), 0);
  }
  int bright = 0, opaque = 0;
  for (int y = 0; y < 265; ++y) {
    for (int x = 0; x < 538; ++x) {
      if (logo.alpha(x, y) == 255) ++opaque;
      const std::uint8_t* g = glow.pixel(x, y);
      ASSERT_TRUE(g[0] == g[1] && g[1] == g[2]);
      if (g[0] < 200) continue;
      // Both files hold the picture the same way up, so a crack's core lies on stone.
      ++bright;
      ASSERT_GT(logo.alpha(x, y), 128) << x << "," << y;
    }
  }
  EXPECT_GT(bright, 200);
  EXPECT_GT(opaque, 538 * 265 / 6);
  // The surround of the glow is black.
  EXPECT_EQ(glow.pixel(0, 0)[0], 0);
  EXPECT_EQ(glow.pixel(537, 264)[0], 0);
}

// The scene shows the logo with the file's last row at the top, so the file holds it upside down:
// the drop shadow that falls down and right on screen lies up and right in the file.
TEST(EmbeddedImages, LogoIsStoredUpsideDown) {
  const Decoded logo = decodeWithStb(logoPng, logoPngSize);
  ASSERT_EQ(logo.width, 538);
  double stoneX = 0, stoneY = 0, shadowX = 0, shadowY = 0;
  int stone = 0, shadow = 0;
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) {
      const std::uint8_t* p = logo.pixel(x, y);
      if (p[3] == 255) {
        stoneX += x, stoneY += y, ++stone;
      } else if (p[3] > 20 && p[0] < 40 && p[1] < 40 && p[2] < 40) {
        shadowX += x, shadowY += y, ++shadow;
      }
    }
  }
  ASSERT_GT(stone, 0);
  ASSERT_GT(shadow, 0);
  EXPECT_GT(shadowX / shadow, stoneX / stone + 0.5);
  EXPECT_LT(shadowY / shadow, stoneY / stone - 0.5);
}

}  // namespace
