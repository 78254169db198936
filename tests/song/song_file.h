#pragma once
// An independent reading of the song's module file for the tests: header, unpacked pattern
// cells and the raw instrument and sample headers, exactly as stored.
#include <cstdint>
#include <string>
#include <vector>

struct SongCell {
  uint8_t note, instrument, volume, effect, parameter;
};

struct SongSampleHeader {
  uint32_t length, loopStart, loopLength;
  uint8_t volume, type, panning;
  int8_t finetune, relativeNote;
};

struct SongInstrument {
  uint32_t headerSize;
  uint16_t sampleCount;
  uint32_t sampleHeaderSize;
  std::vector<SongSampleHeader> samples;
};

struct SongPattern {
  uint32_t headerLength;
  uint16_t rows;
  std::vector<SongCell> cells;  // rows x channels, row-major
};

struct SongFile {
  std::vector<uint8_t> bytes;
  std::string signature;
  uint32_t headerSize = 0;
  uint16_t songLength = 0, restart = 0, channels = 0, patternCount = 0, instrumentCount = 0;
  uint16_t flags = 0, speed = 0, bpm = 0;
  uint8_t order[256] = {};
  std::vector<SongPattern> patterns;
  std::vector<SongInstrument> instruments;
  size_t endOffset = 0;  // where the last sample's data ends
};

// Reads the whole file; bytes stays empty when it cannot be opened. Structure errors throw.
SongFile readSongFile(const std::string& path);
// The cell of a pattern at row and channel.
const SongCell& songCell(const SongFile& song, int pattern, int row, int channel);
