/*
 * Builds a Module from an Extended Module image read through a ModuleReader. parseExtendedModule
 * checks the 17-byte signature, reads the header fields and order table, and rejects counts the
 * tables cannot hold. Then readPatterns and readInstruments fill in patterns, instruments and
 * samples in file order. loadModule opens the reader, parses, closes the reader and releases a
 * partly built song on failure. Each read helper starts from a zeroed buffer, so reads past the
 * end give zeros, and values that could index past a table or stall playback are clamped or
 * rejected.
 */
#include "player/loader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int maxChannels = 32;
constexpr int maxOrders = 256;
constexpr int maxPatterns = 256;
constexpr int maxRows = 256;
constexpr int maxInstruments = 128;  // cell instrument numbers cannot name more
constexpr int maxEnvelopeValue = 64;

uint8_t read8(ModuleReader* reader) {
  uint8_t b = 0;
  readerRead(reader, &b, 1);
  return b;
}

uint16_t read16(ModuleReader* reader) {
  uint8_t b[2] = {};
  readerRead(reader, b, 2);
  // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read32(ModuleReader* reader) {
  uint8_t b[4] = {};
  readerRead(reader, b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

void seekTo(ModuleReader* reader, int64_t offset) {
  // The 64-bit offset is clamped into the reader's int32 range.
  readerSeek(reader, static_cast<int32_t>(std::clamp<int64_t>(offset, 0, INT32_MAX)), seekFromStart);
}

// The size is found by seeking to the end, and the caller's position is restored afterwards.
int32_t fileSize(ModuleReader* reader) {
  int32_t here = readerTell(reader);
  readerSeek(reader, 0, seekFromEnd);
  int32_t size = readerTell(reader);
  readerSeek(reader, here, seekFromStart);
  return size;
}

uint8_t cellNote(uint8_t note) {
  // 97 becomes keyOffNote; larger values become 0, the empty note.
  if (note == 97) return keyOffNote;
  // Notes past key-off are not notes; 255 stored as such already means key-off.
  if (note > 97 && note != keyOffNote) return 0;
  return note;
}

void readCell(ModuleReader* reader, PatternCell* cell) {
  uint8_t b = read8(reader);
  // If the high bit is set, the low five bits say which fields follow, and absent fields keep the
  // zeros of the value-initialized array. Otherwise the byte itself is the note and all four other
  // fields follow.
  if (b & 0x80) {
    if (b & 1) cell->note = read8(reader);
    if (b & 2) cell->instrument = read8(reader);
    if (b & 4) cell->volume = read8(reader);
    if (b & 8) cell->effect = read8(reader);
    if (b & 16) cell->parameter = read8(reader);
  } else {
    cell->note = b;
    cell->instrument = read8(reader);
    cell->volume = read8(reader);
    cell->effect = read8(reader);
    cell->parameter = read8(reader);
  }
  cell->note = cellNote(cell->note);
  // Instrument numbers above 128 cannot name a loaded instrument and become 0, no instrument.
  if (cell->instrument > 128) cell->instrument = 0;
}

bool readPatterns(Module* song, ModuleReader* reader, int filePatternCount) {
  for (int p = 0; p < filePatternCount; ++p) {
    Pattern& pattern = song->patterns[p];
    read32(reader);  // header length: taken to be 9
    read8(reader);   // packing type
    uint16_t rows = read16(reader);
    uint16_t packedSize = read16(reader);
    // Rows must be 1..256. A packed size of 0 leaves every cell empty and reads no bytes.
    if (rows == 0 || rows > maxRows) return false;
    int cellCount = rows * song->channelCount;
    pattern.rows = rows;
    pattern.cells = new PatternCell[cellCount]();
    if (packedSize == 0) continue;
    for (int c = 0; c < cellCount; ++c) readCell(reader, &pattern.cells[c]);
  }
  // Patterns that the order table names but the file lacks get 64 empty rows, so every order entry
  // has cells.
  for (int p = filePatternCount; p < song->patternCount; ++p) {
    song->patterns[p].rows = 64;
    song->patterns[p].cells = new PatternCell[64 * song->channelCount]();
  }
  return true;
}

void readEnvelope(ModuleReader* reader, EnvelopePoint* points) {
  for (int k = 0; k < maxEnvelopePoints; ++k) {
    points[k].x = read16(reader);
    // Values above 64 would overflow the 16.16 slope; the format's range is 0..64.
    points[k].y = std::min<uint16_t>(read16(reader), maxEnvelopeValue);
  }
}

// Keeps point indices inside the 12 points the envelope stores, and the points in tick order: an
// envelope whose ticks ran backwards would never arrive at its next point and slide without end.
void clampEnvelope(EnvelopePoint* points, uint8_t& pointCount, uint8_t& loopStart, uint8_t& flags) {
  // Fewer than 2 points turns the envelope off by clearing its flags. Ticks that run backwards are
  // raised to the previous tick: x values 0, 10, 5 become 0, 10, 10.
  if (pointCount > maxEnvelopePoints) pointCount = maxEnvelopePoints;
  if (pointCount < 2) flags = 0;
  if (pointCount > 0 && loopStart >= pointCount) loopStart = pointCount - 1;
  for (int k = 1; k < pointCount; ++k)
    if (points[k].x < points[k - 1].x) points[k].x = points[k - 1].x;
}

void readInstrumentHeader(ModuleReader* reader, Instrument& instrument) {
  read32(reader);  // sample header size: taken to be 40
  // 96 bytes: one sample slot per note.
  readerRead(reader, instrument.noteSampleMap, 96);
  readEnvelope(reader, instrument.volumeEnvelope);
  readEnvelope(reader, instrument.panningEnvelope);
  instrument.volumePointCount = read8(reader);
  instrument.panningPointCount = read8(reader);
  instrument.volumeSustain = read8(reader);
  instrument.volumeLoopStart = read8(reader);
  instrument.volumeLoopEnd = read8(reader);
  instrument.panningSustain = read8(reader);
  instrument.panningLoopStart = read8(reader);
  instrument.panningLoopEnd = read8(reader);
  instrument.volumeEnvelopeFlags = read8(reader);
  instrument.panningEnvelopeFlags = read8(reader);
  instrument.vibratoType = read8(reader);
  instrument.vibratoSweep = read8(reader);
  instrument.vibratoDepth = read8(reader);
  instrument.vibratoRate = read8(reader);
  // The stored fadeout is doubled, so 512 in the file becomes 1024 per tick in fadeOut.
  instrument.fadeout = static_cast<uint16_t>(read16(reader) * 2);
  clampEnvelope(instrument.volumeEnvelope, instrument.volumePointCount, instrument.volumeLoopStart, instrument.volumeEnvelopeFlags);
  clampEnvelope(instrument.panningEnvelope, instrument.panningPointCount, instrument.panningLoopStart, instrument.panningEnvelopeFlags);
}

// A loop must lie inside the sample; one that runs past the end is cut at the end.
void fitLoop(Sample* s) {
  // For example, with length 100, loopStart 80 and loopLength 50, the loop length becomes 20.
  if (s->loopMode == loopNone) return;
  if (s->loopStart > s->length) s->loopStart = s->length;
  if (s->loopLength > s->length - s->loopStart) s->loopLength = s->length - s->loopStart;
}

void makeUnlooped(Sample* s) {
  // A loop of zero length becomes an unlooped sample covering the whole length.
  if (s->loopLength != 0) return;
  s->loopStart = 0;
  s->loopLength = s->length;
  s->loopMode = loopNone;
}

Sample* readSampleHeader(ModuleReader* reader) {
  Sample* s = new Sample{};
  s->length = read32(reader);
  s->loopStart = read32(reader);
  s->loopLength = read32(reader);
  s->volume = read8(reader);
  s->finetune = static_cast<int8_t>(read8(reader));
  s->bits = 8;
  s->loopMode = loopNone;
  uint8_t type = read8(reader);
  if (type & 1) s->loopMode = loopForward;
  // Bit 2 wins over bit 1 when both are set.
  if (type & 2) s->loopMode = loopPingPong;
  if (type & 16) s->bits = 16;
  if (s->loopMode == loopNone) {
    s->loopStart = 0;
    s->loopLength = s->length;
  }
  if (s->bits == 16) {
    // Lengths in the header count bytes; 16-bit samples hold half as many values.
    s->length >>= 1;
    s->loopStart >>= 1;
    s->loopLength >>= 1;
  }
  fitLoop(s);
  makeUnlooped(s);
  s->panning = read8(reader);
  s->relativeNote = static_cast<int8_t>(read8(reader));
  readerSeek(reader, 23, seekFromCurrent);  // reserved byte and name
  return s;
}

// Reads, widens and delta-decodes one sample's data. A sample cannot hold more data than the file
// has left, so a length beyond it is cut there; this bounds what a damaged header can allocate.
void readSampleData(ModuleReader* reader, Sample* s, int64_t& bytesLeft) {
  // The file's width only says how to read: every loaded sample is 16-bit, one without data too.
  const uint32_t bytesPerValue = s->bits / 8;
  s->bits = 16;
  // A header whose length is larger than the remaining file is cut to what is left. For example,
  // 100 bytes left for a 16-bit sample of length 80 gives length 50, and the loop is refitted.
  if (static_cast<int64_t>(s->length) * bytesPerValue > bytesLeft) {
    s->length = static_cast<uint32_t>(std::max<int64_t>(bytesLeft, 0) / bytesPerValue);
    fitLoop(s);
    if (s->loopMode == loopNone) s->loopLength = s->length;
    makeUnlooped(s);
  }
  if (s->length == 0) return;
  uint32_t byteCount = s->length * bytesPerValue;
  bytesLeft -= byteCount;
  std::vector<uint8_t> bytes(byteCount);
  readerRead(reader, bytes.data(), static_cast<int32_t>(byteCount));
  s->data = allocateSampleData(s->length);
  int16_t previous = 0;
  for (uint32_t i = 0; i < s->length; ++i) {
    // 8-bit values go to the high byte. Each value is added to the previous one with 16-bit
    // wraparound: the bytes 0x10, 0xF0 give 0x1000, then 0x1000+0xF000 wrapping to 0.
    uint16_t raw = bytesPerValue == 2 ? static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8)
                                 : static_cast<uint16_t>(bytes[i] << 8);
    previous = static_cast<int16_t>(static_cast<uint16_t>(previous) + raw);
    s->data[i] = previous;
  }
  // One value is written past the loop end: a forward loop repeats its first value there, and a
  // ping-pong loop repeats its last.
  if (s->loopMode == loopForward) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart];
  if (s->loopMode == loopPingPong) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart + s->loopLength - 1];
}

bool readInstruments(Module* song, ModuleReader* reader, int32_t size) {
  song->instruments = new Instrument[song->instrumentCount]();
  for (int i = 0; i < song->instrumentCount; ++i) {
    Instrument& instrument = song->instruments[i];
    int64_t start = readerTell(reader);
    // The instrument header's size locates the sample headers, which follow it.
    int64_t next = start + read32(reader);
    readerSeek(reader, 23, seekFromCurrent);  // name and type
    uint16_t sampleCount = read16(reader);
    // A sample count over the slot count fails the whole load.
    if (sampleCount > maxSamplesPerInstrument) return false;
    instrument.sampleCount = sampleCount;
    if (sampleCount > 0) readInstrumentHeader(reader, instrument);
    seekTo(reader, next);
    for (int j = 0; j < sampleCount; ++j) instrument.samples[j] = readSampleHeader(reader);
    // Unused slots point at the empty sample, so lookUp can read any slot.
    for (int j = sampleCount; j < maxSamplesPerInstrument; ++j) instrument.samples[j] = &emptySample;
    // All of an instrument's sample headers come before its sample data, so the remaining byte
    // count is taken only after they are read.
    int64_t bytesLeft = size - readerTell(reader);
    for (int j = 0; j < sampleCount; ++j) readSampleData(reader, const_cast<Sample*>(instrument.samples[j]), bytesLeft);
  }
  return true;
}

}  // namespace

bool parseExtendedModule(Module* song, ModuleReader* reader) {
  static const char signature[] = "Extended Module: ";
  char head[17] = {};
  readerSeek(reader, 0, seekFromStart);
  readerRead(reader, head, 17);
  if (std::memcmp(head, signature, 17) != 0) return false;
  song->initialGlobalVolume = 64;
  int32_t size = fileSize(reader);

  seekTo(reader, 60);
  // The header fields start at offset 60, and the patterns start headerSize bytes after it.
  uint32_t headerSize = read32(reader);
  uint16_t songLength = read16(reader);
  uint16_t restartPosition = read16(reader);
  uint16_t channelCount = read16(reader);
  uint16_t filePatternCount = read16(reader);
  uint16_t instrumentCount = read16(reader);
  song->flags = read16(reader);
  song->defaultSpeed = static_cast<int16_t>(read16(reader));
  uint16_t defaultBpm = read16(reader);
  readerRead(reader, song->orderTable, 256);

  // The channel table holds 32 channels; the order table 256 entries; a tick needs a tempo.
  if (channelCount == 0 || channelCount > maxChannels) return false;
  if (songLength == 0 || songLength > maxOrders) return false;
  if (filePatternCount > maxPatterns) return false;
  if (defaultBpm == 0 || defaultBpm > INT16_MAX) return false;
  song->songLength = static_cast<int16_t>(songLength);
  // A restart position outside the song goes back to order 0.
  song->restartPosition = static_cast<int16_t>(restartPosition < songLength ? restartPosition : 0);
  song->channelCount = static_cast<int16_t>(channelCount);
  // The count is capped at 128 because cell instrument numbers cannot name more.
  song->instrumentCount = static_cast<int16_t>(std::min<int>(instrumentCount, maxInstruments));
  song->defaultBpm = static_cast<int16_t>(defaultBpm);

  seekTo(reader, 60 + static_cast<int64_t>(headerSize));
  int highest = 0;
  for (int k = 0; k < songLength; ++k) highest = std::max<int>(highest, song->orderTable[k]);
  song->usedPatternCount = highest + 1;
  // For example, orders 0, 1 and 5 with 3 patterns in the file give 6 patterns; patterns 3..5 are
  // filled with empty rows.
  song->patternCount = std::max<int32_t>(song->usedPatternCount, filePatternCount);
  // Entries past the song length are never played, but no entry may name a missing pattern.
  for (int k = songLength; k < 256; ++k)
    if (song->orderTable[k] >= song->patternCount) song->orderTable[k] = 0;
  song->patterns = new Pattern[song->patternCount]();
  if (!readPatterns(song, reader, filePatternCount)) return false;
  return readInstruments(song, reader, size);
}

Module* loadModule() {
  // Null is returned when no file can be opened or the parse fails; the partly built song is
  // released in that case.
  Module* song = new Module{};
  ModuleReader* reader = openModuleReader();
  if (!reader) {
    delete song;
    return nullptr;
  }
  bool ok = parseExtendedModule(song, reader);
  closeModuleReader(reader);
  if (!ok) {
    releaseModule(song);
    return nullptr;
  }
  return song;
}
