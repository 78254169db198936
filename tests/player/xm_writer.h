#pragma once
// Describes a small Extended Module in plain structs and writes its bytes, so tests and tools build
// fixture songs in code instead of keeping binary files. Every field the format stores can be set,
// including malformed values, to exercise the loader's checks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct XmCell {
  uint8_t note = 0;  // 1..96, 97 key-off, anything else as stored
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct XmPattern {
  uint16_t rows = 64;
  std::vector<XmCell> cells;  // rows x channels, row-major; missing cells are empty
  // Raw packed data instead of packing the cells (an empty vector with rawData set gives packed size 0).
  std::optional<std::vector<uint8_t>> rawData;
};

struct XmEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value), at most 12 are written
  uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
  uint8_t flags = 0;  // 1 on, 2 sustain, 4 loop
  std::optional<uint8_t> pointCount;  // overrides points.size() in the header
};

struct XmSample {
  std::vector<int32_t> pcm;  // decoded values (8-bit range, or 16-bit when sixteenBit); delta-encoded on write
  bool sixteenBit = false;
  uint32_t loopStart = 0, loopLength = 0;  // in values
  uint8_t loopType = 0;  // type byte bits 0-1: 1 forward, 2 ping-pong
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
  std::optional<uint32_t> lengthBytes;  // overrides the stored length (the data written is unchanged)
  std::optional<std::vector<uint8_t>> rawData;  // written instead of encoding pcm
};

struct XmInstrument {
  std::vector<XmSample> samples;
  std::vector<uint8_t> noteSampleMap;  // up to 96 entries, the rest 0
  XmEnvelope volumeEnvelope, panningEnvelope;
  uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  uint16_t fadeout = 0;
  std::optional<uint16_t> sampleCountField;  // overrides samples.size() in the header
};

struct XmSong {
  std::string signature = "Extended Module: ";
  std::string name = "fixture";
  uint32_t headerSize = 276;
  std::optional<uint16_t> songLengthField;  // default: orders.size()
  uint16_t restartPosition = 0;
  uint16_t channels = 4;
  std::optional<uint16_t> patternCountField;  // default: patterns.size()
  std::optional<uint16_t> instrumentCountField;  // default: instruments.size()
  uint16_t flags = 1;  // linear frequency table
  uint16_t speed = 6;
  uint16_t bpm = 125;
  std::vector<uint8_t> orders{0};
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// The file image of the song.
std::vector<uint8_t> writeXm(const XmSong& song);
// Packs cells the way trackers do: a mask byte unless all five fields are present.
std::vector<uint8_t> packXmCells(const std::vector<XmCell>& cells);
// Writes the image to a file; false when it cannot be written.
bool saveXm(const std::vector<uint8_t>& image, const std::string& path);
// Cell of a pattern, growing the cell table as needed.
XmCell& xmCell(XmPattern& pattern, int channels, int row, int channel);
