/*
 * Builds the flashing-lights warning both as text lines and as one RGB frame drawn from them.
 * flashCaptionLines clips the flashing stretch to the requested span and restates it in the
 * video's own time, with the caption's seconds counted first. flashCaptionFrame decodes the
 * embedded font atlas, centres each line and draws each glyph cell at double size, tinted, onto
 * black.
 */
#include "tools/capture/flash_caption.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>

#include "assets/embedded.h"
#include "tools/capture/capture_session.h"

namespace {

// The small font's atlas: 8x16 cells, 32 to a row, from code 32 on; drawn twice its size.
constexpr int cellWidth = 8, cellHeight = 16, cellsPerRow = 32, scale = 2;
constexpr unsigned char tint[3] = {211, 239, 244};

// Whole seconds as m:ss, e.g. 75 gives "1:15".
std::string clock(int32_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

std::vector<std::string> flashCaptionLines(int32_t fromMs, int32_t toMs) {
  // Overlap of the flashing stretch with the span; for a span of 0 to 10,000 ms, from is 13,000
  // and to is 10,000, so the video never reaches it.
  const int32_t from = std::max(flashingFromSecond * 1000, fromMs);
  const int32_t to = std::min(flashingToSecond * 1000, toMs);
  if (from >= to) return {"WARNING: FLASHING LIGHTS", "", "The show flashes fast from " + clock(flashingFromSecond),
                          "to " + clock(flashingToSecond) + "; this video leaves", "that stretch out."};
  // The caption stands first, then the show from fromMs on.
  const auto videoSecond = [&](int32_t ms, bool up) {
    // Start rounds down and end rounds up, so the stated stretch covers all the flashing; with
    // fromMs 10,000 the stretch reads 0:09 (6 + 3,000 / 1,000) to 0:17 (6 + 11,999 / 1,000).
    return flashCaptionSeconds + ((ms - fromMs) + (up ? 999 : 0)) / 1000;
  };
  return {"WARNING: FLASHING LIGHTS",
          "",
          "From " + clock(videoSecond(from, false)) + " to " + clock(videoSecond(to, true)) + " of this video",
          "the screen flickers fast. It can",
          "cause seizures in people with",
          "photosensitive epilepsy."};
}

std::vector<unsigned char> flashCaptionFrame(int32_t fromMs, int32_t toMs) {
  // Starts black and is returned black if the atlas cannot be decoded.
  std::vector<unsigned char> rgb(captureBytes, 0);
  int width = 0, height = 0, channels = 0;
  // Asks for four channels so every texel is RGBA whatever the PNG holds.
  stbi_uc* atlas = stbi_load_from_memory(smallFontPng, static_cast<int>(smallFontPngSize), &width, &height,
                                         &channels, 4);
  if (!atlas) return rgb;
  const std::vector<std::string> lines = flashCaptionLines(fromMs, toMs);
  const int lineHeight = cellHeight * scale + 8;
  // Each line is 40 px (16 * 2 + 8); the block is centred vertically.
  int top = (captureHeight - static_cast<int>(lines.size()) * lineHeight) / 2;
  for (const std::string& line : lines) {
    int left = (captureWidth - static_cast<int>(line.size()) * cellWidth * scale) / 2;
    for (char c : line) {
      // 'A' (65) is glyph 33: column 1, row 1, so its cell starts at atlas pixel (8, 16).
      const int glyph = static_cast<unsigned char>(c) - 32;
      const int gx = glyph % cellsPerRow * cellWidth, gy = glyph / cellsPerRow * cellHeight;
      for (int y = 0; y < cellHeight * scale; ++y) {
        for (int x = 0; x < cellWidth * scale; ++x) {
          const int px = left + x, py = top + y;
          // Lines wider than the frame start left of it; their off-screen pixels are skipped here.
          if (px < 0 || py < 0 || px >= captureWidth || py >= captureHeight) continue;
          const int ax = gx + x / scale, ay = gy + y / scale;
          if (ax >= width || ay >= height) continue;
          const stbi_uc* texel = atlas + (ay * width + ax) * 4;
          unsigned char* out = rgb.data() + (py * captureWidth + px) * 3;
          // Tint times texel colour, scaled by alpha: an opaque white texel gives the tint, a
          // transparent one leaves black; white at alpha 128 gives 105 for the first channel.
          for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(tint[k] * texel[k] / 255 * texel[3] / 255);
        }
      }
      left += cellWidth * scale;
    }
    top += lineHeight;
  }
  stbi_image_free(atlas);
  return rgb;
}
