/*
 * Reads a module file with a bounds-checked little-endian cursor and fills a SongFile in file
 * order: the fixed header, then the pattern cells unpacked into rows times channels, then each
 * instrument's sample headers. Sample data is skipped rather than read. Each stored size is used
 * to jump to the next block, so header bytes the reader does not use are passed over. Reads that
 * run past the end, or that disagree with a stored size, throw.
 */
#include "tests/song/song_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
struct Cursor {
  const std::vector<uint8_t>& bytes;
  size_t at;
  // Throws instead of reading past the end, so every truncated file fails the same way.
  uint8_t u8() {
    if (at >= bytes.size()) throw std::runtime_error("song file ends early");
    return bytes[at++];
  }
  // Little-endian: bytes 0x34 then 0x12 give 0x1234.
  uint16_t u16() {
    uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
  }
};
}  // namespace

SongFile readSongFile(const std::string& path) {
  SongFile song;
  std::ifstream in(path, std::ios::binary);
  if (!in) return song;
  song.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Cursor c{song.bytes, 0};
  for (int i = 0; i < 17; ++i) song.signature += char(c.u8());
  c.at = 60;
  song.headerSize = c.u32();
  song.songLength = c.u16();
  song.restart = c.u16();
  song.channels = c.u16();
  song.patternCount = c.u16();
  song.instrumentCount = c.u16();
  song.flags = c.u16();
  song.speed = c.u16();
  song.bpm = c.u16();
  for (uint8_t& o : song.order) o = c.u8();
  // The header size counts from offset 60, so patterns start at 60 plus it.
  c.at = 60 + song.headerSize;
  for (int p = 0; p < song.patternCount; ++p) {
    SongPattern pattern;
    size_t start = c.at;
    pattern.headerLength = c.u32();
    c.u8();
    pattern.rows = c.u16();
    uint16_t packedSize = c.u16();
    c.at = start + pattern.headerLength;
    size_t dataEnd = c.at + packedSize;
    for (int i = 0; i < pattern.rows * song.channels && packedSize > 0; ++i) {
      SongCell cell{0, 0, 0, 0, 0};
      uint8_t b = c.u8();
      // With the high bit set, the low five bits say which fields follow and the others stay zero,
      // so 0x83 brings only note and instrument. Otherwise the byte is itself the note and all
      // four other fields follow.
      if (b & 0x80) {
        if (b & 1) cell.note = c.u8();
        if (b & 2) cell.instrument = c.u8();
        if (b & 4) cell.volume = c.u8();
        if (b & 8) cell.effect = c.u8();
        if (b & 16) cell.parameter = c.u8();
      } else {
        cell.note = b;
        cell.instrument = c.u8();
        cell.volume = c.u8();
        cell.effect = c.u8();
        cell.parameter = c.u8();
      }
      pattern.cells.push_back(cell);
    }
    // The bytes read for the cells must equal the stored packed size.
    if (c.at != dataEnd) throw std::runtime_error("pattern data size differs from its header");
    song.patterns.push_back(pattern);
  }
  for (int i = 0; i < song.instrumentCount; ++i) {
    SongInstrument inst;
    size_t start = c.at;
    inst.headerSize = c.u32();
    c.at += 23;
    inst.sampleCount = c.u16();
    inst.sampleHeaderSize = inst.sampleCount ? c.u32() : 0;
    c.at = start + inst.headerSize;
    uint64_t dataBytes = 0;
    for (int s = 0; s < inst.sampleCount; ++s) {
      size_t sampleStart = c.at;
      SongSampleHeader h;
      h.length = c.u32();
      h.loopStart = c.u32();
      h.loopLength = c.u32();
      h.volume = c.u8();
      h.finetune = int8_t(c.u8());
      h.type = c.u8();
      h.panning = c.u8();
      h.relativeNote = int8_t(c.u8());
      c.at = sampleStart + inst.sampleHeaderSize;
      dataBytes += h.length;
      inst.samples.push_back(h);
    }
    // Sample data follows all of the instrument's sample headers, so the 64-bit sum of their
    // lengths is skipped in one step.
    c.at += size_t(dataBytes);
    if (c.at > song.bytes.size()) throw std::runtime_error("sample data runs past the end of the file");
    song.instruments.push_back(inst);
  }
  song.endOffset = c.at;
  return song;
}

const SongCell& songCell(const SongFile& song, int pattern, int row, int channel) {
  return song.patterns.at(pattern).cells.at(size_t(row) * song.channels + channel);
}
