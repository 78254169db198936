/*
 * Serialises an XmSong into little-endian XM file bytes: the header, then the patterns, then each
 * instrument with its sample headers followed by its sample data. Optional override fields replace
 * counts and lengths derived from the vectors. Raw-data fields bypass packing or delta encoding.
 * Either way the surrounding layout stays the same, so tests can build deliberately inconsistent
 * files. xmCell and packXmCells build and pack pattern cells, and saveXm writes an image to disk.
 */
#include "tests/player/xm_writer.h"

#include <cstdio>

namespace {

// Keeps the low byte. put16 and put32 build on it low half first, so put32(0x01020304) writes 04
// 03 02 01.
void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t>& out, uint32_t v) {
  put8(out, v);
  put8(out, v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}
void putText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  // Truncates to size or pads with zeros, and writes no terminator when the text fills the field.
  for (size_t i = 0; i < size; ++i) put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

std::vector<uint8_t> encodeSample(const XmSample& s) {
  if (s.rawData) return *s.rawData;
  std::vector<uint8_t> out;
  int32_t previous = 0;
  for (int32_t value : s.pcm) {
    // Each stored value is the difference from the previous decoded value, wrapped to 8 or 16
    // bits. An 8-bit {10, 5, 5} is stored as 10, 251, 0.
    int32_t delta = value - previous;
    previous = value;
    if (s.sixteenBit) put16(out, static_cast<uint16_t>(delta));
    else put8(out, static_cast<uint8_t>(delta));
  }
  return out;
}

void writeEnvelopePoints(std::vector<uint8_t>& out, const XmEnvelope& e) {
  // Writes exactly 12 points (48 bytes): missing points are zero and any beyond 12 are dropped.
  for (size_t i = 0; i < 12; ++i) {
    put16(out, i < e.points.size() ? e.points[i].first : 0);
    put16(out, i < e.points.size() ? e.points[i].second : 0);
  }
}

void writeInstrument(std::vector<uint8_t>& out, const XmInstrument& ins) {
  uint16_t sampleCount = ins.sampleCountField.value_or(static_cast<uint16_t>(ins.samples.size()));
  bool withSamples = !ins.samples.empty();
  // 29 = 4 + 22 + 1 + 2: without samples the header stops after the sample count, even when
  // sampleCountField claims samples.
  uint32_t headerSize = withSamples ? 263 : 29;
  put32(out, headerSize);
  putText(out, "instrument", 22);
  put8(out, 0);
  put16(out, sampleCount);
  if (!withSamples) return;
  // The sample header size that follows in the instrument header.
  put32(out, 40);
  for (size_t i = 0; i < 96; ++i) put8(out, i < ins.noteSampleMap.size() ? ins.noteSampleMap[i] : 0);
  writeEnvelopePoints(out, ins.volumeEnvelope);
  writeEnvelopePoints(out, ins.panningEnvelope);
  put8(out, ins.volumeEnvelope.pointCount.value_or(static_cast<uint8_t>(ins.volumeEnvelope.points.size())));
  put8(out, ins.panningEnvelope.pointCount.value_or(static_cast<uint8_t>(ins.panningEnvelope.points.size())));
  put8(out, ins.volumeEnvelope.sustain);
  put8(out, ins.volumeEnvelope.loopStart);
  put8(out, ins.volumeEnvelope.loopEnd);
  put8(out, ins.panningEnvelope.sustain);
  put8(out, ins.panningEnvelope.loopStart);
  put8(out, ins.panningEnvelope.loopEnd);
  put8(out, ins.volumeEnvelope.flags);
  put8(out, ins.panningEnvelope.flags);
  put8(out, ins.vibratoType);
  put8(out, ins.vibratoSweep);
  put8(out, ins.vibratoDepth);
  put8(out, ins.vibratoRate);
  put16(out, ins.fadeout);
  put16(out, 0);  // reserved
  // 263-byte header: 4 + 22 + 1 + 2 + 4 + 96 + 48 + 48 + 14 + 2 + 2 + 22 reserved bytes.
  for (int i = 0; i < 20; ++i) put8(out, 0);
  for (const XmSample& s : ins.samples) {
    uint32_t unit = s.sixteenBit ? 2 : 1;
    // Loop points and derived lengths are in values and become bytes for 16-bit data. The
    // lengthBytes override is written unscaled.
    uint32_t length = s.lengthBytes.value_or(static_cast<uint32_t>(s.pcm.size()) * unit);
    put32(out, length);
    put32(out, s.loopStart * unit);
    put32(out, s.loopLength * unit);
    put8(out, s.volume);
    put8(out, static_cast<uint8_t>(s.finetune));
    // Type byte: loop kind in bits 0-1 and bit 4 for 16-bit data.
    put8(out, (s.loopType & 3) | (s.sixteenBit ? 16 : 0));
    put8(out, s.panning);
    put8(out, static_cast<uint8_t>(s.relativeNote));
    put8(out, 0);
    putText(out, "sample", 22);
  }
  // All sample headers come first, then the data of each sample in the same order.
  for (const XmSample& s : ins.samples) {
    std::vector<uint8_t> data = encodeSample(s);
    out.insert(out.end(), data.begin(), data.end());
  }
}

}  // namespace

XmCell& xmCell(XmPattern& pattern, int channels, int row, int channel) {
  // Row-major index, so with 4 channels, row 2 channel 1 is cell 9. The table grows with empty
  // cells up to it.
  size_t index = static_cast<size_t>(row) * channels + channel;
  if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
  return pattern.cells[index];
}

std::vector<uint8_t> packXmCells(const std::vector<XmCell>& cells) {
  std::vector<uint8_t> out;
  for (const XmCell& c : cells) {
    uint8_t mask = 0x80;
    if (c.note) mask |= 1;
    if (c.instrument) mask |= 2;
    if (c.volume) mask |= 4;
    if (c.effect) mask |= 8;
    if (c.parameter) mask |= 16;
    // A cell with all five fields and a note below 0x80 is stored as five bare bytes. A note with
    // the top bit set would be read as a mask. Note 49 alone packs as 0x81, 49, and an empty cell
    // as the single byte 0x80.
    if (mask == 0x9f && c.note < 0x80) {
      out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.parameter});
      continue;
    }
    out.push_back(mask);
    if (c.note) out.push_back(c.note);
    if (c.instrument) out.push_back(c.instrument);
    if (c.volume) out.push_back(c.volume);
    if (c.effect) out.push_back(c.effect);
    if (c.parameter) out.push_back(c.parameter);
  }
  return out;
}

std::vector<uint8_t> writeXm(const XmSong& song) {
  std::vector<uint8_t> out;
  // The fields up to here total 17 + 20 + 1 + 20 + 2 = 60 bytes. Header size counts from its own
  // field, so the header ends at 60 + headerSize.
  putText(out, song.signature, 17);
  putText(out, song.name, 20);
  put8(out, 0x1a);
  putText(out, "fixture writer", 20);
  put16(out, 0x0104);
  put32(out, song.headerSize);
  put16(out, song.songLengthField.value_or(static_cast<uint16_t>(song.orders.size())));
  put16(out, song.restartPosition);
  put16(out, song.channels);
  put16(out, song.patternCountField.value_or(static_cast<uint16_t>(song.patterns.size())));
  put16(out, song.instrumentCountField.value_or(static_cast<uint16_t>(song.instruments.size())));
  put16(out, song.flags);
  put16(out, song.speed);
  put16(out, song.bpm);
  // The standard 276 is 4 for the size, 16 for the eight 16-bit fields and 256 for the order
  // table.
  for (size_t i = 0; i < 256; ++i) put8(out, i < song.orders.size() ? song.orders[i] : 0);
  // Header fields past the order table, if the declared header is longer than the standard 276.
  while (out.size() < 60 + static_cast<size_t>(song.headerSize)) put8(out, 0);
  // Trims when headerSize is under 276, so a short declared header cuts into the fields written
  // above.
  out.resize(60 + static_cast<size_t>(song.headerSize));

  for (const XmPattern& p : song.patterns) {
    std::vector<uint8_t> data;
    if (p.rawData) {
      data = *p.rawData;
    } else {
      std::vector<XmCell> cells = p.cells;
      // Pads or truncates the cells to rows × channels before packing.
      cells.resize(static_cast<size_t>(p.rows) * song.channels);
      data = packXmCells(cells);
    }
    // Pattern header length 9 = 4 + 1 + 2 + 2, followed by packing type 0, the row count and the
    // packed size.
    put32(out, 9);
    put8(out, 0);
    put16(out, p.rows);
    put16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  for (const XmInstrument& ins : song.instruments) writeInstrument(out, ins);
  return out;
}

bool saveXm(const std::vector<uint8_t>& image, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  // fclose is checked too, since buffered write errors can first show up when the file is closed.
  return std::fclose(f) == 0 && ok;
}
