#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/imagegen/pictures.h"
#include "tools/imagegen/png_out.h"
#include "tools/imagegen/small_font_glyphs.h"

namespace {

// A palette picture under construction: one index per pixel.
struct IndexCanvas {
  int width;
  int height;
  std::vector<std::uint8_t> v;
};

void fillRect(IndexCanvas& c, int x0, int y0, int x1, int y1, std::uint8_t index) {
  for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(c.width, x1); ++x) c.v[y * c.width + x] = index;
  }
}

// A rectangle outline `thickness` pixels wide inside (x0, y0)-(x1, y1).
void frameRect(IndexCanvas& c, int x0, int y0, int x1, int y1, int thickness, std::uint8_t index) {
  fillRect(c, x0, y0, x1, y0 + thickness, index);
  fillRect(c, x0, y1 - thickness, x1, y1, index);
  fillRect(c, x0, y0, x0 + thickness, y1, index);
  fillRect(c, x1 - thickness, y0, x1, y1, index);
}

void drawSmallText(IndexCanvas& c, int x, int y, const std::string& text, std::uint8_t index) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if (smallFontInk(static_cast<unsigned char>(text[i]), gx, gy)) {
          fillRect(c, x + static_cast<int>(i) * 8 + gx, y + gy, x + static_cast<int>(i) * 8 + gx + 1, y + gy + 1,
                   index);
        }
      }
    }
  }
}

using Shape = std::function<bool(float x, float y)>;

// Paints the inside rim of a shape on its lower right side, where a light from the upper left
// leaves it in shade.
void shadeRim(IndexCanvas& c, const Shape& inside, int depth, std::uint8_t from, std::uint8_t to) {
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      std::uint8_t& cell = c.v[y * c.width + x];
      if (cell != from || !inside(x + 0.5f, y + 0.5f)) continue;
      if (!inside(x + depth + 0.5f, y + depth + 0.5f)) cell = to;
    }
  }
}

// Fills a shape and rings it with a one-pixel outline, painted over what lies beneath.
void paintShape(IndexCanvas& c, const Shape& inside, std::uint8_t fill, std::uint8_t outline) {
  auto in = [&](int x, int y) { return inside(x + 0.5f, y + 0.5f); };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (!in(x, y)) continue;
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      c.v[y * c.width + x] = edge ? outline : fill;
    }
  }
}

Shape roundedRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = std::clamp(x, x0 + r, x1 - r);
    const float cy = std::clamp(y, y0 + r, y1 - r);
    return x >= x0 && x < x1 && y >= y0 && y < y1 && std::hypot(x - cx, y - cy) <= r;
  };
}

Shape capsule(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - x0 - t * dx, y - y0 - t * dy) <= r;
  };
}

Shape ellipse(float cx, float cy, float rx, float ry, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return [=](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
    return u * u + v * v <= 1.0f;
  };
}

}  // namespace

bool writePointer(const std::string& dir) {
  // 0 clear, 1 black outline, 2 red, 3 peach.
  static const char* const rows[11] = {
      "11111111...",
      "13333321...",
      "1322221....",
      "132221.....",
      "1322221....",
      "13212221...",
      "131.12221..",
      "11...12221.",
      "......12221",
      ".......1221",
      "........11.",
  };
  IndexCanvas c{11, 11, std::vector<std::uint8_t>(121, 0)};
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) c.v[y * 11 + x] = rows[y][x] == '.' ? 0 : static_cast<std::uint8_t>(rows[y][x] - '0');
  }
  const std::vector<PaletteEntry> palette{{0, 0, 0}, {0, 0, 0}, {0xdd, 0x22, 0x11}, {0xff, 0xbb, 0x99}};
  return writePngPalette(dir + "/pointer.png", 11, 11, 2, palette, {0}, c.v);
}

bool writeShellWindow(const std::string& dir) {
  constexpr int width = 640, height = 360;
  constexpr std::uint8_t inside = 0, white = 1, dark = 2;
  IndexCanvas c{width, height, std::vector<std::uint8_t>(width * height, inside)};
  // Title bar: a white band with the title in dark letters, a close gadget at the left and a
  // depth gadget at the right.
  constexpr int barHeight = 22;
  fillRect(c, 0, 0, width, barHeight, white);
  for (int y = 4; y < barHeight - 4; y += 3) fillRect(c, 100, y, 600, y + 1, dark);
  const std::string title = " Talvera Shell 1.3 ";
  drawSmallText(c, 104, 7, std::string(title.size() * 8 / 8, ' '), dark);
  fillRect(c, 100, 4, 104 + static_cast<int>(title.size()) * 8, barHeight - 4, white);
  drawSmallText(c, 104, 7, title, dark);
  frameRect(c, 6, 3, 32, barHeight - 3, 2, dark);
  fillRect(c, 15, 8, 23, barHeight - 8, dark);
  frameRect(c, 606, 3, 628, 15, 2, dark);
  fillRect(c, 612, 8, 634, barHeight - 3, white);
  frameRect(c, 612, 8, 634, barHeight - 3, 2, dark);
  // Border: four pixels at the sides, three at the bottom, a rule under the title bar.
  frameRect(c, 0, 0, width, height, 4, white);
  fillRect(c, 0, barHeight, width, barHeight + 2, white);
  // Size gadget in the lower right corner.
  fillRect(c, width - 28, height - 22, width, height, white);
  frameRect(c, width - 22, height - 18, width - 6, height - 5, 2, dark);
  frameRect(c, width - 22, height - 18, width - 13, height - 11, 2, dark);
  const std::vector<PaletteEntry> palette{{0x55, 0x00, 0x00}, {0xff, 0xff, 0xff}, {0x11, 0x11, 0x22}};
  return writePngPalette(dir + "/shell_window.png", width, height, 2, palette, {0}, c.v);
}

bool writeDiskHand(const std::string& dir) {
  constexpr int width = 132, height = 133;
  constexpr std::uint8_t black = 0, blue = 1, grey = 2, white = 3;
  IndexCanvas c{width, height, std::vector<std::uint8_t>(width * height, white)};
  // Fingertips behind the disk, peeking out at its right edge.
  for (int i = 0; i < 4; ++i) {
    const float y = 44 + i * 11.0f;
    paintShape(c, roundedRect(88, y, 108 - i * 1.5f, y + 10, 4.5f), white, black);
  }
  // The disk: blue body with a chamfered corner, metal shutter and label.
  const Shape body = [](float x, float y) { return x >= 26 && x < 100 && y >= 10 && y < 86 && (x - 26) + (y - 10) >= 7; };
  paintShape(c, body, blue, black);
  paintShape(c, roundedRect(46, 10, 84, 38, 1.5f), grey, black);
  fillRect(c, 70, 15, 78, 33, black);
  paintShape(c, roundedRect(36, 48, 90, 86, 2.0f), white, black);
  for (int y = 56; y < 82; y += 6) fillRect(c, 42, y, 84, y + 1, grey);
  // The palm below with the thumb across the label's corner, one outline around both, and the
  // cuff at the bottom.
  const Shape palm = roundedRect(30, 80, 104, 118, 16);
  const Shape thumb = capsule(38, 94, 60, 72, 7.5f);
  const Shape hand = [&](float x, float y) { return palm(x, y) || thumb(x, y); };
  paintShape(c, hand, white, black);
  shadeRim(c, hand, 3, white, grey);
  paintShape(c, ellipse(57, 74, 4.5f, 3.5f, -0.8f), white, grey);
  for (int i = 0; i < 3; ++i) fillRect(c, 80, 92 + i * 6, 96, 93 + i * 6, grey);
  paintShape(c, roundedRect(34, 112, 100, 133, 3), blue, black);
  fillRect(c, 36, 118, 98, 120, grey);
  for (int i = 0; i < 4; ++i) fillRect(c, 100 - i, 48 + i * 11, 103 - i, 49 + i * 11, grey);
  const std::vector<PaletteEntry> palette{{0, 0, 0}, {0x22, 0x55, 0xcc}, {0x99, 0x99, 0x99}, {0xff, 0xff, 0xff}};
  return writePngPalette(dir + "/disk_hand.png", width, height, 2, palette, {}, c.v);
}
