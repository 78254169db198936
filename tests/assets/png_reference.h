#pragma once
// A small, independent PNG reader for the asset tests: the chunk facts the asset table fixes,
// and a plain decode to straight RGBA (top row first) to hold the demo's decoder against.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngFacts {
  bool valid = false;  // signature, chunk lengths and CRCs all correct, IHDR first, IEND last
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int interlace = 0;
  int paletteEntries = -1;  // -1 when there is no PLTE chunk
  int transparencyEntries = -1;  // -1 when there is no tRNS chunk
  std::vector<std::string> chunkTypes;
  std::vector<std::uint8_t> palette;  // 3 bytes per entry
  std::vector<std::uint8_t> transparency;
  std::vector<std::uint8_t> imageData;  // the IDAT chunks joined
};

// Reads the chunk structure of a PNG file held in memory.
PngFacts readPngFacts(const std::uint8_t* bytes, std::size_t length);

// Decodes a non-interlaced PNG to width x height x 4 bytes; empty if it cannot.
std::vector<std::uint8_t> decodePngReference(const PngFacts& png);
