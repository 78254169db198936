#pragma once
// Writers for the PNG encodings the demo embeds. Every writer uses fixed zlib and filter settings
// and writes no time or text chunk, so the same pixels always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

struct PaletteEntry {
  std::uint8_t r, g, b;
};

// Writes 8-bit RGBA pixels (4 bytes each, top row first); false if the file cannot be written.
bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

// Writes 8-bit greyscale pixels without alpha; false if the file cannot be written.
bool writePngGrey(const std::string& path, int width, int height, const std::vector<std::uint8_t>& grey);

// Writes a palette image of the given bit depth (1, 2, 4 or 8) from one index per pixel; `alpha`
// becomes the tRNS chunk (omitted when empty). False if the file cannot be written.
bool writePngPalette(const std::string& path, int width, int height, int bitDepth,
                     const std::vector<PaletteEntry>& palette, const std::vector<std::uint8_t>& alpha,
                     const std::vector<std::uint8_t>& indices);
