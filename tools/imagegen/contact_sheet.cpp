// Lays the nine embedded pictures out on one sheet, enlarged and on a checkerboard so that
// transparency shows, decoded the way the demo decodes them. Usage: contact-sheet IMAGES_DIR OUT.png
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "tools/imagegen/png_out.h"
#include "tools/imagegen/small_font_glyphs.h"

namespace {

// An entry that would pass this width starts a new row.
constexpr int sheetWidth = 1160;
constexpr int margin = 16;
// This leaves room for labels drawn 16 pixels tall (8 glyph rows, each doubled) plus a gap.
constexpr int labelHeight = 20;

struct Entry {
  const char* file;
  const char* label;
  int scale;
  // When set, the picture's rows are read bottom to top while drawing.
  bool upsideDown;  // stored flipped; shown the way the demo shows it
  const char* glowFile = nullptr;  // when set: drawn over a dark backdrop with this glow added in orange
};

// The entries are drawn in this order. logo.png appears twice, and the lookup by file name later
// returns the first one.
const Entry entries[] = {
    {"logo.png", "logo 538x265 (upright)", 1, true},
    {"logo_glow.png", "logo glow 538x265 (upright)", 1, true},
    {"shell_window.png", "shell window 640x360", 1, false},
    {"disk_hand.png", "disk hand 132x133 x2", 2, false},
    {"pointer.png", "pointer 11x11 x12", 12, false},
    {"big_font.png", "big font 468x72 x2", 2, false},
    {"glint.png", "glint 17x124 x2", 2, false},
    {"small_font.png", "small font 256x48 x3", 3, false},
    {"name_tile.png", "name tile 55x11 x6", 6, false},
    {"logo.png", "logo with its glow, as the scene shows it", 1, true, "logo_glow.png"},
};

// Four bytes per pixel. The alpha byte is set once to 255 and put never writes it.
struct Sheet {
  int width;
  int height;
  std::vector<std::uint8_t> rgba;
};

void put(Sheet& s, int x, int y, const std::uint8_t* c, float alpha) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
  for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] + (c[k] - p[k]) * alpha + 0.5f);
}

// Each glyph row is drawn twice, so the text is 8 pixels wide and 16 tall per character.
void label(Sheet& s, int x, int y, const std::string& text) {
  static const std::uint8_t white[3] = {230, 230, 230};
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if (smallFontInk(static_cast<unsigned char>(text[i]), gx, gy)) {
          put(s, x + static_cast<int>(i) * 8 + gx, y + gy * 2, white, 1);
          put(s, x + static_cast<int>(i) * 8 + gx, y + gy * 2 + 1, white, 1);
        }
      }
    }
  }
}

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  // There is no bounds check; callers keep x below w and y below h.
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

// Draws `p` at (x, y) magnified `scale` times, modulated by `tint` and blended by its alpha.
void blit(Sheet& s, const Picture& p, int x, int y, int scale, const float* tint, int srcX = 0, int srcY = 0,
          int srcW = -1, int srcH = -1) {
  // A negative srcW means the whole picture, and only then is srcH also set; callers giving srcW
  // must give srcH too.
  if (srcW < 0) srcW = p.w, srcH = p.h;
  for (int sy = 0; sy < srcH * scale; ++sy) {
    for (int sx = 0; sx < srcW * scale; ++sx) {
      // Nearest-neighbour enlargement: at scale 12, sheet column 25 reads source column 2.
      const std::uint8_t* t = p.at(srcX + sx / scale, srcY + sy / scale);
      // The tint scales each channel and truncates the result.
      const std::uint8_t c[3] = {static_cast<std::uint8_t>(t[0] * tint[0]), static_cast<std::uint8_t>(t[1] * tint[1]),
                                 static_cast<std::uint8_t>(t[2] * tint[2])};
      put(s, x + sx, y + sy, c, t[3] / 255.0f);
    }
  }
}

// The boot screen once typing has finished: desktop, shell window, the typed lines, the cursor
// and the pointer at rest, placed as the scene places them.
void bootScreenMock(Sheet& s, int x, int y, const Picture& shell, const Picture& font, const Picture& pointer) {
  const std::uint8_t desktop[3] = {51, 85, 119};
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) put(s, x + px, y + py, desktop, 1);
  }
  const float tint[3] = {211 / 255.0f, 239 / 255.0f, 244 / 255.0f};
  blit(s, shell, x, y + 20, 1, tint);
  for (int row = 0; row < bootTextLineCount; ++row) {
    for (int i = 0; bootTextLines[row][i]; ++i) {
      // The font sheet holds 32 cells of 8x16 per row, starting at character 32. 'A' (65) is index
      // 33, so it is read from (8, 16).
      const int glyph = static_cast<unsigned char>(bootTextLines[row][i]) - 32;
      blit(s, font, x + 10 + 8 * i, y + 47 + 16 * row, 1, tint, (glyph % 32) * 8, (glyph / 32) * 16, 8, 16);
    }
  }
  const std::uint8_t cursor[3] = {255, 128, 0};
  // 288 is 18 text lines of 16 pixels below the first line.
  for (int py = 0; py < 18; ++py) {
    for (int px = 0; px < 10; ++px) put(s, x + 10 + px, y + 47 + 288 + py, cursor, 1);
  }
  blit(s, pointer, x + 600, y + 240, 2, tint);
}

// The title and a greeting page at rest in the big font, over the main scene's dark band: the
// part of the screen from (0, 230) that is `width` pixels wide and 150 tall.
void mainTextMock(Sheet& s, int x, int y, int width, const Picture& font, int page) {
  const std::uint8_t band[3] = {20, 34, 38};
  for (int py = 0; py < 150; ++py) {
    for (int px = 0; px < width; ++px) put(s, x + px, y + py, band, 1);
  }
  const float colour[3] = {211 / 255.0f, 239 / 255.0f, 244 / 255.0f};
  auto glyph = [&](char c, int gx, int gy) {
    const int index = static_cast<unsigned char>(c) - 32;
    // Glyphs that would cross the right edge of the band are skipped whole.
    if (gx + 18 > width) return;
    // The big font holds 26 cells of 18x18 per row. Subtracting 230 turns screen y into a position
    // in the band; 'A' is index 33, so it is read from (126, 18).
    blit(s, font, x + gx, y + gy - 230, 1, colour, (index % 26) * 18, (index / 26) * 18, 18, 18);
  };
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += glyphAdvance[titleText[i] - 32];
  // The 17 characters are centred about x 320 by their advances, not by the 18-pixel cells.
  int gx = 320 - sum / 2;
  for (int i = 0; i < 17; ++i) {
    glyph(titleText[i], gx, 240);
    gx += glyphAdvance[titleText[i] - 32];
  }
  // Six lines per page, 16 pixels apart, starting at screen y 278.
  for (int line = 0; line < 6; ++line) {
    gx = 24;
    for (const char* c = greetingPages[page][line]; *c; ++c) {
      glyph(*c, gx, 278 + 16 * line);
      gx += glyphAdvance[*c - 32];
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: contact-sheet IMAGES_DIR OUT.png\n");
    return 2;
  }
  // The decoded pixels are kept so the mocks can reuse them later through picture().
  struct Placed {
    int x, y, w, h, scale;
    std::vector<std::uint8_t> pixels;
    const Entry* entry;
    std::vector<std::uint8_t> glow;
  };
  std::vector<Placed> placed;
  int x = margin, y = margin, rowHeight = 0;
  for (const Entry& e : entries) {
    const std::string path = std::string(argv[1]) + "/" + e.file;
    int w = 0, h = 0, n = 0;
    // Asking for four channels makes every texel 4 bytes, whatever the file stores.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
      std::fprintf(stderr, "contact-sheet: cannot decode %s\n", path.c_str());
      return 1;
    }
    // The cell's height includes the label above the picture.
    const int sw = w * e.scale, sh = h * e.scale + labelHeight;
    // An entry too wide for any row is still placed at the margin, on its own row.
    if (x + sw + margin > sheetWidth) {
      x = margin;
      y += rowHeight + margin;
      rowHeight = 0;
    }
    placed.push_back({x, y, w, h, e.scale, std::vector<std::uint8_t>(data, data + w * h * 4), &e, {}});
    stbi_image_free(data);
    if (e.glowFile) {
      const std::string glowPath = std::string(argv[1]) + "/" + e.glowFile;
      int gw = 0, gh = 0;
      stbi_uc* glow = stbi_load(glowPath.c_str(), &gw, &gh, &n, 4);
      // The glow must match the picture's size, because both are read at the same offset.
      if (!glow || gw != w || gh != h) {
        std::fprintf(stderr, "contact-sheet: cannot decode %s\n", glowPath.c_str());
        return 1;
      }
      placed.back().glow.assign(glow, glow + w * h * 4);
      stbi_image_free(glow);
    }
    x += sw + margin;
    rowHeight = std::max(rowHeight, sh);
  }
  // The mocks go below the tallest cell of the last row.
  const int mockY = y + rowHeight + margin;
  Sheet sheet{sheetWidth, mockY + labelHeight + 480 + margin, {}};
  // Everything is filled with 255 first, so alpha stays opaque; then RGB is overwritten with the
  // dark background.
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
  for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = 24;
    sheet.rgba[i + 1] = 26;
    sheet.rgba[i + 2] = 32;
  }
  for (const Placed& p : placed) {
    label(sheet, p.x, p.y, p.entry->label);
    const int top = p.y + labelHeight;
    for (int sy = 0; sy < p.h * p.scale; ++sy) {
      for (int sx = 0; sx < p.w * p.scale; ++sx) {
        // The squares are 8 sheet pixels on a side, whatever the scale.
        const std::uint8_t check = ((sx / 8 + sy / 8) % 2) ? 0x70 : 0x50;
        const std::uint8_t checker[3] = {check, check, check};
        const std::uint8_t backdrop[3] = {30, 50, 54};
        put(sheet, p.x + sx, top + sy, p.glow.empty() ? checker : backdrop, 1);
        int iy = sy / p.scale;
        // Only the row is flipped; the column and the glow use the same offset.
        if (p.entry->upsideDown) iy = p.h - 1 - iy;
        const std::size_t at = (static_cast<std::size_t>(iy) * p.w + sx / p.scale) * 4;
        const std::uint8_t* texel = &p.pixels[at];
        put(sheet, p.x + sx, top + sy, texel, texel[3] / 255.0f);
        if (!p.glow.empty()) {
          // The scene adds the glow in orange at up to 0.82 of its strength.
          std::uint8_t* out = &sheet.rgba[(static_cast<std::size_t>(top + sy) * sheet.width + p.x + sx) * 4];
          // The glow's first channel sets the strength: a value of 255 adds 255 * 0.82 ≈ 209 of
          // red, capped at 255.
          const float g = p.glow[at] / 255.0f * 0.82f;
          const float orange[3] = {255, 165, 58};
          for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(std::min(255.0f, out[k] + orange[k] * g));
        }
      }
    }
  }
  // Finds a picture by file name, taking the first match. An unknown name gives an empty picture
  // with w = 0, which draws nothing.
  auto picture = [&](const char* file) {
    for (const Placed& p : placed) {
      if (std::string(p.entry->file) == file) return Picture{p.w, p.h, p.pixels};
    }
    return Picture{};
  };
  label(sheet, margin, mockY, "boot screen with the typed text, as the scene shows it");
  bootScreenMock(sheet, margin, mockY + labelHeight, picture("shell_window.png"), picture("small_font.png"),
                 picture("pointer.png"));
  // The text mocks sit to the right of the 640-wide boot screen mock.
  const int textX = margin + 640 + margin;
  const int textWidth = sheetWidth - textX - margin;
  label(sheet, textX, mockY, "title and greeting pages 0 and 3");
  mainTextMock(sheet, textX, mockY + labelHeight, textWidth, picture("big_font.png"), 0);
  // The second page is stacked under the first: 150 pixels of band plus a margin.
  mainTextMock(sheet, textX, mockY + labelHeight + 150 + margin, textWidth, picture("big_font.png"), 3);
  // Exit codes: 0 when the sheet is written, 1 on a decode or write failure, 2 on bad usage.
  return writePngRgba(argv[2], sheet.width, sheet.height, sheet.rgba) ? 0 : 1;
}
