/*
 * Builds the test songs in code and renders them without a device. melodySong fills two patterns
 * using the two looped tones from toneInstrument; renderOffline prepares offline output, collects
 * converted stereo blocks and stops again, while mixedBlocks needs output already prepared and
 * leaves it running.
 */
#include "tests/playback/playback_fixtures.h"

#include <cmath>

#include "player/output.h"
#include "player/player.h"

namespace {
XmInstrument toneInstrument(int harmonics) {
  XmSample s;
  for (int i = 0; i < 64; ++i) {
    double v = 0;
    // Harmonic h gets amplitude 1/h, so one harmonic peaks near 70 and three give a richer tone.
    for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * 3.14159265358979 * h * i / 64) / h;
    s.pcm.push_back(static_cast<int32_t>(70 * v));
  }
  s.loopType = 1;
  s.loopStart = 0;
  // The loop spans the whole 64-sample cycle, so it repeats without a jump.
  s.loopLength = 64;
  XmInstrument ins;
  ins.samples.push_back(s);
  return ins;
}
}  // namespace

XmSong melodySong(uint16_t bpm, uint16_t speed) {
  XmSong song;
  song.bpm = bpm;
  song.speed = speed;
  song.channels = 4;
  song.orders = {0, 1, 0};
  song.instruments = {toneInstrument(1), toneInstrument(3)};
  for (int p = 0; p < 2; ++p) {
    XmPattern pattern;
    pattern.rows = 16;
    for (int row = 0; row < 16; ++row) {
      XmCell& lead = xmCell(pattern, song.channels, row, 0);
      // The note stays within 37..60; row 3 of pattern 1 gives 37 + 22 = 59.
      lead.note = static_cast<uint8_t>(37 + (row * 5 + p * 7) % 24);
      lead.instrument = static_cast<uint8_t>(1 + row % 2);
      if (row % 4 == 0) {
        XmCell& bass = xmCell(pattern, song.channels, row, 1);
        bass.note = static_cast<uint8_t>(25 + p * 3 + row / 4);
        bass.instrument = 2;
      }
    }
    song.patterns.push_back(pattern);
  }
  return song;
}

std::vector<int16_t> renderOffline(Module* song, int blockCount) {
  std::vector<int16_t> frames;
  if (!prepareOfflineOutput(song)) return frames;
  for (int b = 0; b < blockCount; ++b) {
    const int16_t* block = renderNextBlock();
    frames.insert(frames.end(), block, block + 2 * outputBlockLength);
  }
  stopModule();
  return frames;
}

std::vector<float> mixedBlocks(int blockCount) {
  std::vector<float> mixed;
  for (int b = 0; b < blockCount; ++b) {
    // The slot is taken before renderNextBlock, which advances fillIndex.
    const float* slot = modulePlayer.mixRing + static_cast<size_t>(modulePlayer.fillIndex) * 2 * outputBlockLength;
    renderNextBlock();
    mixed.insert(mixed.end(), slot, slot + 2 * outputBlockLength);
  }
  return mixed;
}
