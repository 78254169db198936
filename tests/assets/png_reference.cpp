/*
 * Parses a PNG held in memory into its chunk facts and decodes those facts to RGBA, using zlib for
 * the CRC and for inflating. readPngFacts walks the chunks and checks each length and CRC. It
 * records every chunk type in order and keeps the IHDR fields, the palette, the transparency bytes
 * and the joined IDAT bytes. decodePngReference takes that result, inflates the joined data,
 * undoes each row's filter and expands palette, 8-bit greyscale and 8-bit RGBA pixels to four
 * bytes each. Any failure gives facts with valid left false or an empty vector, never an error.
 */
#include "tests/assets/png_reference.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t bigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

int channelsOf(int colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

PngFacts readPngFacts(const std::uint8_t* bytes, std::size_t length) {
  static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  PngFacts png;
  if (length < 8 || std::memcmp(bytes, signature, 8) != 0) return png;
  std::size_t at = 8;
  while (at + 12 <= length) {
    const std::uint32_t size = bigEndian(bytes + at);
    // Checked against the room that is left rather than by adding to at, so a huge length cannot
    // wrap around; the loop condition keeps the subtraction from underflowing.
    if (size > length - at - 12) return png;
    const std::string type(reinterpret_cast<const char*>(bytes + at + 4), 4);
    const std::uint8_t* data = bytes + at + 8;
    // The CRC covers the four type bytes and the data, hence size + 4 starting at the type.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bytes + at + 4, size + 4));
    if (crc != bigEndian(data + size)) return png;
    png.chunkTypes.push_back(type);
    if (type == "IHDR" && size == 13) {
      png.width = static_cast<int>(bigEndian(data));
      png.height = static_cast<int>(bigEndian(data + 4));
      png.bitDepth = data[8];
      png.colourType = data[9];
      png.interlace = data[12];
    } else if (type == "PLTE") {
      png.paletteEntries = static_cast<int>(size / 3);
      png.palette.assign(data, data + size);
    } else if (type == "tRNS") {
      png.transparencyEntries = static_cast<int>(size);
      png.transparency.assign(data, data + size);
    } else if (type == "IDAT") {
      png.imageData.insert(png.imageData.end(), data, data + size);
    }
    at += size + 12;
  }
  // Trailing bytes too few to form a chunk leave at short of length, so such a file is invalid.
  png.valid = at == length && !png.chunkTypes.empty() && png.chunkTypes.front() == "IHDR" &&
              png.chunkTypes.back() == "IEND";
  return png;
}

std::vector<std::uint8_t> decodePngReference(const PngFacts& png) {
  const int channels = channelsOf(png.colourType);
  if (!png.valid || png.interlace != 0 || channels == 0 || png.width <= 0 || png.height <= 0) return {};
  const std::size_t bitsPerPixel = static_cast<std::size_t>(channels) * png.bitDepth;
  const std::size_t rowBytes = (bitsPerPixel * png.width + 7) / 8;
  // Sub, Average and Paeth look back one whole pixel, or one byte when a pixel is smaller than a
  // byte: 8-bit RGBA steps 4 and 2-bit palette steps 1.
  const std::size_t filterStep = bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1;
  // Every inflated row starts with its filter-type byte, hence rowBytes + 1 per row, and the
  // inflated size must match this exactly.
  std::vector<std::uint8_t> raw((rowBytes + 1) * png.height);
  uLongf rawLength = raw.size();
  if (uncompress(raw.data(), &rawLength, png.imageData.data(), png.imageData.size()) != Z_OK ||
      rawLength != raw.size()) {
    return {};
  }
  std::vector<std::uint8_t> rows(rowBytes * png.height);
  for (int y = 0; y < png.height; ++y) {
    const std::uint8_t filter = raw[y * (rowBytes + 1)];
    const std::uint8_t* in = &raw[y * (rowBytes + 1) + 1];
    std::uint8_t* out = &rows[y * rowBytes];
    const std::uint8_t* up = y > 0 ? &rows[(y - 1) * rowBytes] : nullptr;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= filterStep ? out[i - filterStep] : 0;
      const int b = up ? up[i] : 0;
      const int c = (up && i >= filterStep) ? up[i - filterStep] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = paeth(a, b, c); break;
        default: return {};
      }
      out[i] = static_cast<std::uint8_t>(in[i] + predictor);
    }
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(png.width) * png.height * 4);
  for (int y = 0; y < png.height; ++y) {
    const std::uint8_t* row = &rows[y * rowBytes];
    for (int x = 0; x < png.width; ++x) {
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * png.width + x) * 4];
      if (png.bitDepth != 8 && png.colourType != 3) return {};
      if (png.colourType == 3) {
        // Sub-byte indices are packed from the high bits down: at 2 bits and x = 5, perByte is 4,
        // shift is 4 and the index is bits 5..4 of row byte 1.
        const int perByte = 8 / png.bitDepth;
        const int shift = 8 - png.bitDepth * (x % perByte + 1);
        const int index = (row[x / perByte] >> shift) & ((1 << png.bitDepth) - 1);
        // A palette image without PLTE has paletteEntries -1, so every index fails here.
        if (index >= png.paletteEntries) return {};
        std::memcpy(px, &png.palette[index * 3], 3);
        px[3] = index < png.transparencyEntries ? png.transparency[index] : 255;
      } else if (png.colourType == 0) {
        px[0] = px[1] = px[2] = row[x];
        px[3] = 255;
      } else if (png.colourType == 6) {
        std::memcpy(px, &row[x * 4], 4);
      } else {
        return {};
      }
    }
  }
  return rgba;
}
