// Writes the small song the program embeds until the composed one lands: four channels, a kick on
// channel 0 on the beats, a looping bass, hats and a pad; speed 16 for the intro pattern, then 6.
#include <cmath>
#include <cstdio>

#include "tests/player/xm_writer.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The pitch sweeps from 150 down toward 40 with a 700-sample time constant, while the amplitude
// falls from 120 with a 2200-sample one.
XmSample kick() {
  XmSample s;
  double phase = 0;
  for (int i = 0; i < 6000; ++i) {
    double hz = 40 + 110 * std::exp(-i / 700.0);
    phase += 2 * pi * hz / 16726.0;
    s.pcm.push_back(static_cast<int32_t>(120 * std::exp(-i / 2200.0) * std::sin(phase)));
  }
  return s;
}

XmSample bass() {
  XmSample s;
  // This is a 64-sample descending ramp from 90 to 90 - 63*180/64 = -87, looped in full.
  for (int i = 0; i < 64; ++i) s.pcm.push_back(static_cast<int32_t>(90 - i * 180 / 64));
  s.loopType = 1;
  s.loopStart = 0;
  s.loopLength = 64;
  s.volume = 40;
  return s;
}

XmSample hat() {
  XmSample s;
  // The fixed seed makes the noise, and so the written file, the same on every run.
  unsigned state = 12345;
  for (int i = 0; i < 1500; ++i) {
    state = state * 1103515245u + 12345u;
    // Bits 16..23 minus 128 span -128..127. Scaling by (1500 - i)/3000 halves them at the first
    // sample and fades them linearly to 0.
    s.pcm.push_back(static_cast<int32_t>(((state >> 16) & 255) - 128) * (1500 - i) / 3000);
  }
  s.volume = 32;
  return s;
}

XmSample pad() {
  XmSample s;
  s.sixteenBit = true;
  for (int i = 0; i < 128; ++i) {
    // One cycle of the fundamental plus a third harmonic at 0.3 fits in the 128-sample loop,
    // scaled by 9000 for 16-bit samples.
    double v = std::sin(2 * pi * i / 128) + 0.3 * std::sin(6 * pi * i / 128);
    s.pcm.push_back(static_cast<int32_t>(9000 * v));
  }
  s.loopType = 2;
  s.loopStart = 0;
  s.loopLength = 128;
  s.volume = 48;
  return s;
}

XmInstrument instrumentOf(XmSample sample) {
  XmInstrument ins;
  ins.samples.push_back(sample);
  return ins;
}

// The 4 passed to xmCell must match song.channels. Instrument numbers are 1-based in the order of
// song.instruments: kick, bass, hat, pad. A volume of 0 leaves the volume column empty.
void note(XmPattern& p, int row, int channel, int noteNumber, int instrument, int volume = 0) {
  XmCell& c = xmCell(p, 4, row, channel);
  c.note = static_cast<uint8_t>(noteNumber);
  c.instrument = static_cast<uint8_t>(instrument);
  c.volume = static_cast<uint8_t>(volume);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: interim-song OUT.xm\n");
    return 2;
  }
  XmSong song;
  song.channels = 4;
  song.flags = 0;  // Amiga frequency table, as the composed song uses
  song.speed = 16;
  song.bpm = 126;
  // The restart position of 1 makes playback loop over the main pattern and play the intro only
  // once.
  song.orders = {0, 1, 1, 1};
  song.restartPosition = 1;

  XmPattern intro;
  intro.rows = 16;
  for (int row = 0; row < 16; row += 4) note(intro, row, 0, 37, 1);
  note(intro, 0, 3, 49, 4, 0x30);
  xmCell(intro, 4, 8, 3).volume = 0x81;
  XmPattern main;
  main.rows = 32;
  // This row's effect switches the speed to 6 as the main pattern starts.
  xmCell(main, 4, 0, 1).effect = 0xF;
  xmCell(main, 4, 0, 1).parameter = 6;
  static const int bassLine[8] = {25, 25, 28, 25, 30, 25, 28, 23};
  for (int row = 0; row < 32; ++row) {
    if (row % 4 == 0) note(main, row, 0, 37, 1);
    // Bass notes fall on rows 2, 6, ..., 30, so row / 4 walks 0..7 and each note of the line plays
    // once per pattern.
    if (row % 4 == 2) note(main, row, 1, bassLine[(row / 4) % 8], 2);
    // Hats fall on odd rows. Row 1 gives 0x10 + 24 + 8 = 0x30 and row 3 gives 0x40, alternating
    // the two levels.
    if (row % 2 == 1) note(main, row, 2, 61, 3, 0x10 + 24 + (row % 4) * 8);
  }
  note(main, 0, 3, 49, 4);
  note(main, 16, 3, 52, 4);
  // Tone portamento (effect 3) with note 54 slides the held pad toward 54 instead of restarting
  // it.
  XmCell& slide = xmCell(main, 4, 20, 3);
  slide.effect = 3;
  slide.parameter = 8;
  slide.note = 54;
  song.patterns = {intro, main};

  XmInstrument padInstrument = instrumentOf(pad());
  // The envelope points are (tick, value) pairs. Sustain index 2 holds at {40, 40} until the note
  // is released, after which fadeout applies.
  padInstrument.volumeEnvelope.points = {{0, 0}, {8, 64}, {40, 40}, {80, 0}};
  padInstrument.volumeEnvelope.flags = 1 | 2;
  padInstrument.volumeEnvelope.sustain = 2;
  padInstrument.fadeout = 512;
  padInstrument.vibratoDepth = 4;
  padInstrument.vibratoRate = 8;
  song.instruments = {instrumentOf(kick()), instrumentOf(bass()), instrumentOf(hat()), padInstrument};

  if (!saveXm(writeXm(song), argv[1])) {
    std::fprintf(stderr, "interim-song: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
