/*
 * Writes two small pictures as PNG files under dir. Each function builds its pixel buffer in full
 * in memory first, then returns whatever the PNG writer returns. writeGlint makes a white bar with
 * round ends whose shape is carried only by alpha, and which is brightest along its axis.
 * writeNameTile makes a three-colour palette image of hand-set letters with a drop shadow.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/imagegen/pictures.h"
#include "tools/imagegen/png_out.h"
#include "tools/imagegen/raster.h"

bool writeGlint(const std::string& dir) {
  constexpr int width = 17, height = 124;
  constexpr float radius = 7.5f;
  const float cx = width / 2.0f;
  // The axis runs from capTop to capBottom, which is 8 to 116 for height 124. Clamping py onto it
  // below makes d the distance to that segment, and that gives the bar its round ends.
  const float capTop = radius + 0.5f, capBottom = height - radius - 0.5f;
  std::vector<std::uint8_t> rgba(width * height * 4, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float ny = std::clamp(py, capTop, capBottom);
      // d is measured in radii. With cx = 8.5, the middle column (px = 8.5) has d = 0 anywhere
      // between the caps, and a pixel 7.5 away from the axis has d = 1.
      const float d = std::hypot(px - cx, py - ny) / radius;
      // A soft rim and a brighter core, so the bar reads as light rather than a flat strip.
      const float edge = smoothStep(1.0f, 0.8f, d);
      // core falls from 1 on the axis to 0.55 at d = 1.
      const float core = 0.55f + 0.45f * (1 - d * d);
      // Only alpha is written; the colour bytes keep the 255 fill, so any tint is left to whatever
      // draws the picture.
      rgba[(y * width + x) * 4 + 3] = toByte(edge * core);
    }
  }
  return writePngRgba(dir + "/glint.png", width, height, rgba);
}

bool writeNameTile(const std::string& dir) {
  constexpr int width = 55, height = 11;
  // Seven hand-set letters, five pixels wide and seven tall, with a one-pixel gap.
  static const char* const name[7][7] = {
      {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
      {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"},
      {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},
      {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."},
      {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."},
      {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."},
      {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"},
  };
  constexpr std::uint8_t background = 0, shadow = 1, letter = 2;
  std::vector<std::uint8_t> indices(width * height, background);
  constexpr int left = 7, top = 2;
  // The shadow pass runs first, so letter pixels overwrite any shadow beneath them.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;  // the shadow first, one pixel down and right
    for (int i = 0; i < 7; ++i) {
      for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
          if (name[i][y][x] != '#') continue;
          // Letter i starts at column 7 + 6i, which is a five-pixel glyph plus a one-pixel gap.
          // The last letter's shadow reaches column 48 and row 9, so it stays inside the 55x11
          // tile.
          indices[(top + y + offset) * width + left + i * 6 + x + offset] = pass == 0 ? shadow : letter;
        }
      }
    }
  }
  const std::vector<PaletteEntry> palette{{0x3a, 0x3a, 0x3a}, {0x1c, 0x1c, 0x1c}, {0x94, 0x94, 0x94}};
  // A bit depth of 2 is enough for the three palette indices 0 to 2.
  return writePngPalette(dir + "/name_tile.png", width, height, 2, palette, {}, indices);
}
