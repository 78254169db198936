#pragma once
// The song as the score describes it, before it becomes module bytes.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One cell of a pattern, with the bytes the module file stores.
struct Cell {
  uint8_t note = 0;  // 1..96, 97 = key-off
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

// Where a cell came from, for error messages.
struct SourcePlace {
  std::string file;
  int line = 0;
};

// A named run of rows for one channel; notes are stored untransposed.
struct Phrase {
  std::string name;
  std::string defaultInstrument;
  std::vector<Cell> rows;
  std::vector<std::string> instrumentNames;  // per row, resolved once instruments are known
  SourcePlace place;
};

struct EnvelopePoint {
  uint16_t x = 0;
  uint16_t y = 0;
};

struct Envelope {
  std::vector<EnvelopePoint> points;
  int sustain = -1;
  int loopStart = -1;
  int loopEnd = -1;
};

// Synthesis parameters by name, with the defaults each generator applies.
using ParamMap = std::map<std::string, std::string>;

struct InstrumentDef {
  std::string name;
  std::string title;
  std::string wave;          // generator name
  ParamMap params;           // generator parameters
  double seconds = 1.0;      // sample length
  int baseNote = 49;         // the note the sample is rendered for
  double rate = 22050.0;     // wanted sample rate at baseNote
  int volume = 64;
  int panning = 128;
  std::string loopMode = "none";  // none, forward, pingpong
  double loopStart = 0.0;    // seconds
  double loopEnd = 0.0;      // seconds
  double crossfade = 0.0;    // seconds blended across the loop point
  Envelope volumeEnvelope;
  Envelope panningEnvelope;
  int fadeout = 0;
  int vibratoType = 0;
  int vibratoSweep = 0;
  int vibratoDepth = 0;
  int vibratoRate = 0;
  SourcePlace place;
};

// A finished 8-bit sample with its header values.
struct RenderedSample {
  std::vector<int8_t> data;  // plain values (not yet delta-coded)
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
  uint8_t loopType = 0;  // 0 none, 1 forward, 2 ping-pong
  int8_t finetune = 0;
  int8_t relativeNote = 0;
};

struct PatternDef {
  std::string name;
  std::array<std::vector<Cell>, 8> channels{};  // rows per channel
  int rows = 64;
  SourcePlace place;
};

struct Score {
  std::string title;
  std::string trackerName;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<std::string> channelNames;
  std::vector<InstrumentDef> instruments;
  std::map<std::string, Phrase> phrases;
  std::vector<PatternDef> patterns;
  std::vector<std::string> order;  // pattern names
};
