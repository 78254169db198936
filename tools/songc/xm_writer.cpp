/*
 * Turns a Score and one rendered sample per instrument into Extended Module bytes, writing every
 * number little-endian. writeExtendedModule first checks the counts the format caps. It then
 * writes the header and a 256-entry order table found by pattern name, then each pattern packed
 * row by row over eight channels. Last come each instrument's header, its single sample header and
 * its data stored as deltas. All the small helpers append to the same growing vector, and
 * samples[i] is read alongside score.instruments[i].
 */
#include "tools/songc/xm_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
void put8(std::vector<uint8_t>& out, int value) { out.push_back(uint8_t(value)); }
// Low byte first; any bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
// Written as two 16-bit halves, low half first, so 276 becomes 14 01 00 00.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
// A fixed-width text field, padded with `pad`.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t width, uint8_t pad) {
  // Text longer than width is cut off, and shorter text is filled out with pad.
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : pad);
}

// Packs one cell: the plain five bytes when every field is present, otherwise a mask byte
// followed by the present fields.
void packCell(std::vector<uint8_t>& out, const Cell& cell) {
  uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
  // Bit k marks field k as present, and the high bit marks the byte as a mask. A cell with only
  // note 49 becomes 81 31, and an empty cell becomes the single byte 80.
  uint8_t mask = 0x80;
  for (int k = 0; k < 5; ++k)
    if (fields[k] != 0) mask |= uint8_t(1 << k);
  // 0x9F means all five fields are present, where a mask byte would only add one byte.
  if (mask == 0x9F) {
    for (uint8_t f : fields) out.push_back(f);
    return;
  }
  out.push_back(mask);
  for (int k = 0; k < 5; ++k)
    if (fields[k] != 0) out.push_back(fields[k]);
}

void putEnvelope(std::vector<uint8_t>& out, const Envelope& env) {
  for (size_t i = 0; i < 12; ++i) {
    // Exactly twelve points are always written: absent points become zero pairs, and points past
    // twelve are not written.
    EnvelopePoint point = i < env.points.size() ? env.points[i] : EnvelopePoint{};
    put16(out, point.x);
    put16(out, point.y);
  }
}

uint8_t envelopeFlags(const Envelope& env) {
  // With fewer than two points the envelope stays off. Bit 1 turns it on, bit 2 enables sustain
  // and bit 4 enables the loop.
  if (env.points.size() < 2) return 0;
  uint8_t flags = 1;
  if (env.sustain >= 0) flags |= 2;
  if (env.loopStart >= 0) flags |= 4;
  return flags;
}
}  // namespace

std::vector<uint8_t> writeExtendedModule(const Score& score, const std::vector<RenderedSample>& samples) {
  std::vector<uint8_t> out;
  // These limits match the 256-byte order table, the 8-bit order entries and the format's caps.
  if (score.order.empty() || score.order.size() > 256) throw std::runtime_error("the order list holds 1..256 entries");
  if (score.patterns.size() > 256) throw std::runtime_error("more than 256 patterns");
  if (score.instruments.size() > 128) throw std::runtime_error("more than 128 instruments");
  putText(out, "Extended Module: ", 17, 0);
  putText(out, score.title, 20, ' ');
  put8(out, 0x1A);
  putText(out, score.trackerName, 20, ' ');
  put16(out, 0x0104);
  // The header size counts from this field: 4 + eight 16-bit fields (16) + the 256-byte order
  // table = 276.
  put32(out, 276);
  put16(out, uint32_t(score.order.size()));
  put16(out, uint32_t(score.restart));
  // Eight channels, the same count packCell is run over for each row.
  put16(out, 8);
  put16(out, uint32_t(score.patterns.size()));
  put16(out, uint32_t(score.instruments.size()));
  put16(out, 0);  // Amiga frequency table
  put16(out, uint32_t(score.speed));
  put16(out, uint32_t(score.bpm));
  for (size_t i = 0; i < 256; ++i) {
    int number = 0;
    // If names repeat, the last pattern with the name wins; an unknown name, or a slot past the
    // order list, writes pattern 0.
    if (i < score.order.size())
      for (size_t p = 0; p < score.patterns.size(); ++p)
        if (score.patterns[p].name == score.order[i]) number = int(p);
    put8(out, number);
  }

  for (const PatternDef& pattern : score.patterns) {
    std::vector<uint8_t> packed;
    // Rows are outer and channels inner, so each channel's cell list must hold pattern.rows cells.
    for (int r = 0; r < pattern.rows; ++r)
      for (int c = 0; c < 8; ++c) packCell(packed, pattern.channels[c][r]);
    // The packed length has to fit the 16-bit field written below.
    if (packed.size() > 65535) throw std::runtime_error("pattern " + pattern.name + " packs past 64 KiB");
    // Header length 9 = 4 (this field) + 1 (packing type) + 2 (rows) + 2 (packed size).
    put32(out, 9);
    put8(out, 0);
    put16(out, uint32_t(pattern.rows));
    put16(out, uint32_t(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }

  for (size_t i = 0; i < score.instruments.size(); ++i) {
    const InstrumentDef& inst = score.instruments[i];
    const RenderedSample& sample = samples[i];
    // 263 = 4 + 22 name + 1 + 2 + 4 + 96 note map + 96 envelopes + 16 bytes of counts, indices,
    // flags and vibrato + 2 fadeout + 22 reserved.
    put32(out, 263);
    putText(out, inst.title, 22, 0);
    put8(out, 0);
    put16(out, 1);
    // Sample header size: 3 × 4 bytes + 6 single bytes + a 22-byte name = 40.
    put32(out, 40);
    for (int k = 0; k < 96; ++k) put8(out, 0);  // every note plays the one sample
    putEnvelope(out, inst.volumeEnvelope);
    putEnvelope(out, inst.panningEnvelope);
    put8(out, int(inst.volumeEnvelope.points.size()));
    put8(out, int(inst.panningEnvelope.points.size()));
    // A negative index is written as 0; the flags byte decides whether the reader uses it.
    put8(out, std::max(inst.volumeEnvelope.sustain, 0));
    put8(out, std::max(inst.volumeEnvelope.loopStart, 0));
    put8(out, std::max(inst.volumeEnvelope.loopEnd, 0));
    put8(out, std::max(inst.panningEnvelope.sustain, 0));
    put8(out, std::max(inst.panningEnvelope.loopStart, 0));
    put8(out, std::max(inst.panningEnvelope.loopEnd, 0));
    put8(out, envelopeFlags(inst.volumeEnvelope));
    put8(out, envelopeFlags(inst.panningEnvelope));
    put8(out, inst.vibratoType);
    put8(out, inst.vibratoSweep);
    put8(out, inst.vibratoDepth);
    put8(out, inst.vibratoRate);
    put16(out, uint32_t(inst.fadeout));
    for (int k = 0; k < 22; ++k) put8(out, 0);

    put32(out, uint32_t(sample.data.size()));
    put32(out, sample.loopStart);
    put32(out, sample.loopLength);
    put8(out, inst.volume);
    // Finetune and relative note are signed; the cast keeps their two's-complement byte.
    put8(out, uint8_t(sample.finetune));
    put8(out, sample.loopType);
    put8(out, inst.panning);
    put8(out, uint8_t(sample.relativeNote));
    put8(out, 0);
    putText(out, inst.title, 22, 0);
    // 8-bit data as differences from the previous value, wrapping.
    int8_t previous = 0;
    // For example, samples 10, 12, 5 are stored as 10, 2, -7 (0xF9).
    for (int8_t value : sample.data) {
      put8(out, uint8_t(value - previous));
      previous = value;
    }
  }
  return out;
}
