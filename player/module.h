#pragma once
// The song data model: a loaded Extended Module with its patterns, instruments and 16-bit samples,
// plus the playback position and timing that the engine advances.
#include <cstdint>

// The cell note that releases the channel's note (the file stores it as 97).
constexpr uint8_t keyOffNote = 255;

struct PatternCell {
  uint8_t note;        // 0 none, 1..96 a note, keyOffNote
  uint8_t instrument;  // 0 none, 1..128
  uint8_t volume;      // volume-column byte as stored
  uint8_t effect;
  uint8_t parameter;
};

struct Pattern {
  int32_t rows;
  PatternCell* cells;  // rows x channelCount, row-major; owned
};

struct EnvelopePoint {
  uint16_t x;  // tick
  uint16_t y;  // 0..64 (panning: 32 is the centre)
};

enum LoopMode : uint8_t { loopNone = 1, loopForward = 2, loopPingPong = 4 };

// Loaded samples keep loopStart + loopLength <= length, a guard value just past the loop for
// interpolation, 8 spare zero values after the data and one zero value before it.
struct Sample {
  int16_t* data;  // length + 8 values, null when length is 0; owned (see allocateSampleData)
  uint32_t length;
  uint32_t loopStart;
  uint32_t loopLength;
  uint8_t volume;  // 0..64
  int8_t finetune;
  int32_t panning;  // 0..255
  uint8_t bits;     // 16 once loaded
  uint8_t loopMode;  // LoopMode
  int8_t relativeNote;
};

constexpr int maxSamplesPerInstrument = 16;
constexpr int maxEnvelopePoints = 12;

struct Instrument {
  int32_t sampleCount;  // 0..16
  const Sample* samples[maxSamplesPerInstrument];  // slots from sampleCount on are &emptySample
  uint8_t noteSampleMap[96];
  EnvelopePoint volumeEnvelope[maxEnvelopePoints];
  EnvelopePoint panningEnvelope[maxEnvelopePoints];
  uint8_t volumePointCount, panningPointCount;  // at most 12 once loaded
  uint8_t volumeSustain, volumeLoopStart, volumeLoopEnd;
  uint8_t panningSustain, panningLoopStart, panningLoopEnd;
  uint8_t volumeEnvelopeFlags, panningEnvelopeFlags;  // 1 on, 2 sustain, 4 loop
  uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;
  uint16_t fadeout;  // twice the file's value
};

enum EnvelopeFlags : uint8_t { envelopeOn = 1, envelopeSustain = 2, envelopeLoop = 4 };

struct Module {
  Pattern* patterns;        // patternCount, owned
  Instrument* instruments;  // instrumentCount, owned
  int32_t samplesLeftInTick;
  int32_t samplesPerTick;
  int16_t songLength;       // 1..256 once loaded
  int16_t restartPosition;  // below songLength once loaded
  int16_t channelCount;     // 1..32 once loaded
  int32_t usedPatternCount;
  int32_t patternCount;
  int16_t instrumentCount;
  uint16_t flags;  // bit 0: linear frequency table
  int16_t defaultSpeed;
  int16_t defaultBpm;
  uint8_t orderTable[256];  // every entry names an existing pattern once loaded
  uint8_t initialGlobalVolume;
  int32_t globalVolume;
  int32_t tick;
  int32_t speed;
  int32_t bpm;
  int32_t row;
  int32_t order;
  int32_t nextRow;
  int32_t nextOrder;
  int32_t timeMs;
};

// Stands for a missing sample: silent, released by the mixer at once; never freed.
extern const Sample emptySample;
// Stands for a missing instrument: no envelopes, no auto-vibrato; never freed.
extern const Instrument emptyInstrument;

// Zeroed data block for a sample of the given length (one guard value before it, 8 after).
int16_t* allocateSampleData(uint32_t length);
// Frees a block from allocateSampleData; null is allowed.
void freeSampleData(int16_t* data);
// Releases the song and everything it owns (samples, instruments, patterns, the record); null is allowed.
void releaseModule(Module* song);
