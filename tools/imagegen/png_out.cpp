/*
 * Encodes pixel buffers as PNG files with libpng. Each public writer turns its input into a list
 * of byte rows plus a PngFormat and passes them to writePng. writePng opens the file and applies
 * fixed zlib and filter settings. It then writes the header, any palette and transparency chunks,
 * the rows and the end chunk. RGBA and grey rows are plain slices of the input, while palette
 * indices are first packed into sub-byte pixels.
 */
#include "tools/imagegen/png_out.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace {

struct PngFormat {
  int bitDepth;
  int colourType;
  int filters;
};

bool writePng(const std::string& path, int width, int height, const PngFormat& format,
              const std::vector<PaletteEntry>* palette, const std::vector<std::uint8_t>* alpha,
              const std::vector<std::vector<std::uint8_t>>& rows) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // With no custom error handler, libpng longjmps here on an error in any later call, so this
  // branch handles both failed creation and cleanup after a failed write.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  // Fixed compression settings make the output bytes depend on the pixels alone.
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 9);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_compression_window_bits(png, 15);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, format.filters);
  png_set_IHDR(png, info, width, height, format.bitDepth, format.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  if (palette) {
    for (const PaletteEntry& e : *palette) colours.push_back(png_color{e.r, e.g, e.b});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  if (alpha && !alpha->empty()) {
    png_set_tRNS(png, info, alpha->data(), static_cast<int>(alpha->size()), nullptr);
  }
  png_write_info(png, info);
  for (const auto& row : rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A failed close, such as one while flushing buffered data, is reported as failure.
  return std::fclose(file) == 0;
}

std::vector<std::vector<std::uint8_t>> splitRows(int height, int rowBytes, const std::vector<std::uint8_t>& data) {
  std::vector<std::vector<std::uint8_t>> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y].assign(data.begin() + y * rowBytes, data.begin() + (y + 1) * rowBytes);
  }
  return rows;
}

}  // namespace

bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  return writePng(path, width, height, {8, PNG_COLOR_TYPE_RGBA, PNG_ALL_FILTERS}, nullptr, nullptr,
                  splitRows(height, width * 4, rgba));
}

bool writePngGrey(const std::string& path, int width, int height, const std::vector<std::uint8_t>& grey) {
  return writePng(path, width, height, {8, PNG_COLOR_TYPE_GRAY, PNG_ALL_FILTERS}, nullptr, nullptr,
                  splitRows(height, width, grey));
}

bool writePngPalette(const std::string& path, int width, int height, int bitDepth,
                     const std::vector<PaletteEntry>& palette, const std::vector<std::uint8_t>& alpha,
                     const std::vector<std::uint8_t>& indices) {
  // Pack the indices most significant bits first, as PNG stores sub-byte pixels.
  const int perByte = 8 / bitDepth;
  // Rows are rounded up to whole bytes: width 256 at depth 1 packs 8 pixels per byte into 32
  // bytes.
  const int rowBytes = (width + perByte - 1) / perByte;
  std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(rowBytes, 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel takes the high bits: at depth 1, pixel 0 shifts by 7 and pixel 7 by 0;
      // at depth 8 the shift is 0. An index wider than bitDepth bits would spill into its
      // neighbours.
      const int shift = 8 - bitDepth * (x % perByte + 1);
      rows[y][x / perByte] |= static_cast<std::uint8_t>(indices[y * width + x] << shift);
    }
  }
  return writePng(path, width, height, {bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_FILTER_NONE}, &palette, &alpha,
                  rows);
}
