/*
 * Drives the per-channel routines directly on hand-built Channel structs: volume envelope stepping
 * with sustain and loop, the reset an instrument gives a channel, the instrument's auto vibrato,
 * and updateVoice. updateVoice turns a channel's volume, panning and period into its voice's
 * volume, panning and fixed-point step, and on a note start moves the channel to another voice.
 * Voices live in the global modulePlayer.voices array, not in the channel, so VoiceFixture
 * rewrites every voice before each case. Otherwise one test's voice state would leak into the
 * next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/channel.h"
#include "player/module_player.h"

namespace {

// A step of exactly one sample per output frame, with 32 fractional bits. The frequency test
// checks steps as (hz << 32) / 44100 against it.
constexpr uint64_t one = uint64_t{1} << 32;

// A test-side envelope description. sustain, loopStart and loopEnd are point indices, and a
// default-built one is only switched on.
struct Envelope {
  std::vector<EnvelopePoint> points;
  uint8_t flags = envelopeOn;
  uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
};

// Steps a fresh volume envelope and returns the level after each step.
std::vector<int32_t> levels(const Envelope& e, Channel& channel, int steps) {
  // The points go into a 12-entry array, the form stepEnvelope reads, with the real count passed
  // alongside. updateFlags is cleared before each step so the check below sees only what that step
  // set: every step must ask for a volume update, even when the level stays the same.
  std::vector<int32_t> out;
  EnvelopePoint points[12] = {};
  for (size_t k = 0; k < e.points.size(); ++k) points[k] = e.points[k];
  for (int s = 0; s < steps; ++s) {
    channel.updateFlags = 0;
    stepEnvelope(&channel, points, e.flags, static_cast<uint8_t>(e.points.size()), e.sustain, e.loopStart, e.loopEnd,
                 &channel.volumeEnvelope, updateVolume);
    EXPECT_EQ(channel.updateFlags, updateVolume);
    out.push_back(channel.volumeEnvelope.level);
  }
  return out;
}

// A channel freshly reset from a sample with volume 40 and panning 99, so each envelope starts at
// tick 0 and point 0.
Channel freshChannel() {
  Channel c{};
  Sample s{};
  s.volume = 40;
  s.panning = 99;
  resetInstrumentState(&c, &s);
  return c;
}

// Every field is first set to a stale value, so each expectation shows that the reset writes it.
// The one exception is volumeEnvelope.value, which is checked to be left alone.
TEST(Channel, ResetInstrumentStateStartsFromTheSample) {
  Channel c{};
  c.keyOff = 1;
  c.fadeoutLevel = 5;
  c.autoVibratoPosition = 77;
  c.autoVibratoSweep = 3;
  c.volumeEnvelope = {9, 3, 1234, 5, 6, 1};
  c.updateFlags = updateNoteStart;
  Sample s{};
  s.volume = 40;
  s.panning = 99;
  resetInstrumentState(&c, &s);
  EXPECT_EQ(c.volume, 40);
  EXPECT_EQ(c.panning, 99);
  EXPECT_EQ(c.volumeEnvelope.level, 64);
  EXPECT_EQ(c.volumeEnvelope.tick, 0);
  EXPECT_EQ(c.volumeEnvelope.pointIndex, 0);
  EXPECT_EQ(c.volumeEnvelope.stepPerTick, 0);
  EXPECT_EQ(c.volumeEnvelope.finished, 0);
  EXPECT_EQ(c.volumeEnvelope.value, 1234);  // left as it was
  EXPECT_EQ(c.panningEnvelope.level, 32);
  EXPECT_EQ(c.keyOff, 0);
  EXPECT_EQ(c.fadeoutLevel, 65536);
  EXPECT_EQ(c.autoVibratoPosition, 0);
  EXPECT_EQ(c.autoVibratoSweep, 0);
  EXPECT_EQ(c.updateFlags, updateNoteStart | updateVolume | updatePanning);
}

TEST(Channel, EnvelopesRunToTheirLastPoint) {
  Channel c = freshChannel();
  // From 64 at tick 0 to 0 at tick 4 the level drops 16 a tick. The fifth step lands on the last
  // point and marks the envelope finished.
  Envelope e{{{0, 64}, {4, 0}}};
  EXPECT_EQ(levels(e, c, 5), (std::vector<int32_t>{64, 48, 32, 16, 0}));
  EXPECT_EQ(c.volumeEnvelope.finished, 1);

  Channel d = freshChannel();
  // The zero-length segment between the first two points gives no slope. The level stays at the
  // first point's 10 for all four steps instead of jumping to 50.
  Envelope flat{{{0, 10}, {0, 50}, {3, 50}}};  // two points on one tick: no slope
  EXPECT_EQ(levels(flat, d, 4), (std::vector<int32_t>{10, 10, 10, 10}));
}

TEST(Channel, SustainHoldsUntilKeyOff) {
  Channel c = freshChannel();
  // The sustain point is index 1, at tick 2 with level 32. The level falls 64, 48, 32 and then
  // holds with the tick frozen at 2. After key-off it goes on to 16 and 0 and finishes.
  Envelope e{{{0, 64}, {2, 32}, {4, 0}}, envelopeOn | envelopeSustain, 1};
  EXPECT_EQ(levels(e, c, 6), (std::vector<int32_t>{64, 48, 32, 32, 32, 32}));
  EXPECT_EQ(c.volumeEnvelope.tick, 2);
  c.keyOff = 1;
  EXPECT_EQ(levels(e, c, 3), (std::vector<int32_t>{32, 16, 0}));
  EXPECT_EQ(c.volumeEnvelope.finished, 1);
}

TEST(Channel, LoopsJumpBeforeTheSustainTest) {
  Channel c = freshChannel();
  // The loop runs from point 0 to point 1 (ticks 0 to 2). On reaching tick 2 it returns at once to
  // level 0, so the levels alternate 0 and 32 and the envelope never finishes.
  Envelope loop{{{0, 0}, {2, 64}, {8, 0}}, envelopeOn | envelopeLoop, 0, 0, 1};
  EXPECT_EQ(levels(loop, c, 7), (std::vector<int32_t>{0, 32, 0, 32, 0, 32, 0}));
  EXPECT_EQ(c.volumeEnvelope.finished, 0);

  // A sustain point on the loop end is never held: the jump back comes first.
  Channel d = freshChannel();
  // Points 64 at tick 2 and 32 at tick 4, loop from point 1 to point 2, sustain on point 2. Each
  // time tick 4 is reached the loop sends the level back to 64, so 32 never appears and nothing is
  // held.
  Envelope held{{{0, 0}, {2, 64}, {4, 32}, {8, 0}}, envelopeOn | envelopeLoop | envelopeSustain, 2, 1, 2};
  EXPECT_EQ(levels(held, d, 7), (std::vector<int32_t>{0, 32, 64, 48, 64, 48, 64}));
  // A sustain point at the start holds at once.
  Channel e = freshChannel();
  Envelope start{{{0, 10}, {2, 64}}, envelopeOn | envelopeLoop | envelopeSustain, 0, 0, 1};
  EXPECT_EQ(levels(start, e, 3), (std::vector<int32_t>{10, 10, 10}));
}

// Each row gives the wave value at a position in a 256-step cycle. The position wraps at 256, as
// the rate test below shows.
TEST(Channel, AutoVibratoWaveforms) {
  struct Case {
    uint8_t type;
    int32_t pos, wave;
  };
  const Case cases[] = {
      {0, 0, 0},    {0, 32, 45},    {0, 64, 63},  {0, 128, 0},   {0, 192, -63}, {0, 224, -45},
      {1, 0, 64},   {1, 127, 64},   {1, 128, -64}, {1, 255, -64},
      {2, 0, 0},    {2, 127, -64},  {2, 128, 64}, {2, 255, 0},   {2, 64, -32},
      {3, 0, 0},    {3, 127, 63},   {3, 128, 64}, {3, 129, -64}, {3, 255, -1},
      {7, 64, 63},  // undefined types play the sine
  };
  for (const Case& c : cases) {
    Instrument ins{};
    ins.vibratoType = c.type;
    ins.vibratoDepth = 64;  // a = w x 64, so the offset is the wave value itself
    Channel ch{};
    ch.autoVibratoPosition = c.pos;
    applyAutoVibrato(&ch, &ins);
    // With depth 64 the period delta is the raw wave value, and every call also asks for a
    // frequency update.
    EXPECT_EQ(ch.periodDelta, c.wave) << "type " << int(c.type) << " pos " << c.pos;
    EXPECT_EQ(ch.updateFlags, updateFrequency);
  }
}

// A square wave of depth 15 at rate 100. The delta is taken at the current position before the
// position advances: 0, 100 and 200, then 300 − 256 = 44. Positions below 128 give +15, from 128
// on they give −15. The final position is 44 + 100 = 144.
TEST(Channel, AutoVibratoDepthSweepAndRate) {
  Instrument square{};
  square.vibratoType = 1;
  square.vibratoDepth = 15;
  square.vibratoRate = 100;
  Channel c{};
  std::vector<int32_t> deltas;
  for (int t = 0; t < 4; ++t) {
    c.periodDelta = 0;
    applyAutoVibrato(&c, &square);
    deltas.push_back(c.periodDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int32_t>{15, 15, -15, 15}));  // positions 0, 100, 200, 44
  EXPECT_EQ(c.autoVibratoPosition, 144);

  Instrument swept{};
  swept.vibratoType = 1;
  swept.vibratoDepth = 64;
  // Sweep 4 ramps the depth in over four ticks: 0, 16, 32, 48, then the full 64. The sweep counter
  // stops at 4. Rate 0 keeps the square at position 0, where it is positive.
  swept.vibratoSweep = 4;
  Channel d{};
  deltas.clear();
  for (int t = 0; t < 6; ++t) {
    d.periodDelta = 0;
    applyAutoVibrato(&d, &swept);
    deltas.push_back(d.periodDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int32_t>{0, 16, 32, 48, 64, 64}));
  EXPECT_EQ(d.autoVibratoSweep, 4);

  // An instrument with no vibrato leaves the delta at 0 but still flags a frequency update.
  Channel none{};
  applyAutoVibrato(&none, &emptyInstrument);
  EXPECT_EQ(none.periodDelta, 0);
  EXPECT_EQ(none.updateFlags, updateFrequency);
}

// Rebuilds the global voice array with each voice numbered and stepping at one sample per frame.
// The channel is bound to voice 0 at full volume, envelope level 64, full fadeout, centre panning
// 128 and panning envelope 32, and the song's global volume is 64.
struct VoiceFixture {
  Module song{};
  Channel channel{};
  Sample sample{};
  VoiceFixture() {
    for (int i = 0; i < voiceCount; ++i) {
      modulePlayer.voices[i] = Voice{};
      modulePlayer.voices[i].index = i;
      modulePlayer.voices[i].step = one;
    }
    song.globalVolume = 64;
    channel.voice = &modulePlayer.voices[0];
    channel.volume = 64;
    channel.volumeEnvelope.level = 64;
    channel.panningEnvelope.level = 32;
    channel.fadeoutLevel = 65536;
    channel.panning = 128;
  }
};

// The full values give 127. Halving the volume, the envelope or the global volume gives 63, and
// volume 0, fadeout 0 or a volume and envelope of 1 each give 0.
TEST(Channel, VoiceVolumeFormula) {
  struct Case {
    int32_t volume, envelope, fadeout, global, expected;
  };
  const Case cases[] = {
      {64, 64, 65536, 64, 127}, {32, 64, 65536, 64, 63}, {64, 64, 0, 64, 0},     {64, 32, 65536, 64, 63},
      {48, 64, 65024, 64, 94},  {1, 1, 65536, 64, 0},    {64, 64, 65536, 32, 63}, {0, 64, 65536, 64, 0},
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    f.channel.volume = c.volume;
    f.channel.volumeEnvelope.level = c.envelope;
    f.channel.fadeoutLevel = c.fadeout;
    f.song.globalVolume = c.global;
    f.channel.updateFlags = updateVolume;
    updateVoice(&f.channel, &f.sample, &f.song);
    EXPECT_EQ(f.channel.voice->volume, c.expected) << c.volume << " " << c.envelope << " " << c.fadeout;
  }
}

// At envelope level 32 the voice takes the channel panning clamped to 0..255 (300 gives 255, −20
// gives 0). Levels 0 and 64 push the centre 128 to the two ends, and levels one either side of 32
// move it by only a few steps.
TEST(Channel, VoicePanningFormula) {
  struct Case {
    int32_t panning, envelope, expected;
  };
  const Case cases[] = {
      {128, 64, 255}, {128, 0, 0}, {128, 33, 132}, {100, 33, 103}, {100, 31, 97},
      {0, 64, 0},     {255, 0, 255}, {300, 32, 255}, {-20, 32, 0},
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    f.channel.panning = c.panning;
    f.channel.panningEnvelope.level = c.envelope;
    f.channel.updateFlags = updatePanning;
    updateVoice(&f.channel, &f.sample, &f.song);
    EXPECT_EQ(f.channel.voice->panning, c.expected) << c.panning << " " << c.envelope;
  }
}

TEST(Channel, VolumeAndPanningCombineInTheVoice) {
  VoiceFixture f;
  f.channel.panning = 255;
  f.channel.updateFlags = updateVolume | updatePanning;
  updateVoice(&f.channel, &f.sample, &f.song);
  EXPECT_EQ(f.channel.voice->leftVolume, 127);
  EXPECT_EQ(f.channel.voice->rightVolume, 0);
}

// Flag 0 selects Amiga periods, where the frequency is 14,317,056 divided by the period. Flag 1
// selects linear periods, where 768 units are one octave: 4608 is 8363 Hz, 3840 doubles it and
// 5376 halves it. The expected step is the frequency in 32.32 form over 44,100.
TEST(Channel, FrequencyFromPeriod) {
  struct Case {
    uint16_t flags;
    int32_t period, delta, hz;
  };
  const Case cases[] = {
      {0, 1712, 0, 8362},  // the integer division truncates 8362.77
      {0, 856, 0, 16725},  {0, 1712, 100, 7901},  // a positive offset lowers Amiga pitch: 14,317,056 / 1812
      {1, 4608, 0, 8363},  {1, 3840, 0, 16726}, {1, 4608, 768, 16726},  // a positive offset raises linear pitch
      {1, 5376, 0, 4181},  {1, -900000, 0, 256 * 44100 - 1},           // far above the range: saturated
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    f.song.flags = c.flags;
    f.channel.period = c.period;
    f.channel.periodDelta = c.delta;
    f.channel.updateFlags = updateFrequency;
    updateVoice(&f.channel, &f.sample, &f.song);
    EXPECT_EQ(f.channel.voice->step, (static_cast<uint64_t>(c.hz) << 32) / 44100) << c.flags << " " << c.period;
  }
  // The Amiga period 300 − 300 is 0. The step keeps the fixture's value one, and the frequency
  // flag is still cleared.
  VoiceFixture zero;
  zero.song.flags = 0;
  zero.channel.period = 300;
  zero.channel.periodDelta = -300;
  zero.channel.updateFlags = updateFrequency;
  updateVoice(&zero.channel, &zero.sample, &zero.song);  // no division by zero
  EXPECT_EQ(zero.channel.voice->step, one);
  EXPECT_EQ(zero.channel.updateFlags & updateFrequency, 0);
}

// As traced: the first start stays on voice 0, which has no sample yet. The second, with voice 0
// sounding, moves the channel to voice 32, so the old note can go on. The third moves it back to
// voice 0.
TEST(Channel, NoteStartMovesToThePartnerWhileTheOldNoteSounds) {
  VoiceFixture f;
  Sample first{};
  f.channel.updateFlags = updateNoteStart;
  updateVoice(&f.channel, &first, &f.song);
  EXPECT_EQ(f.channel.voice, &modulePlayer.voices[0]);
  EXPECT_EQ(modulePlayer.voices[0].sample, &first);
  f.channel.updateFlags = updateNoteStart;
  updateVoice(&f.channel, &f.sample, &f.song);
  EXPECT_EQ(f.channel.voice, &modulePlayer.voices[32]);
  f.channel.updateFlags = updateNoteStart;
  updateVoice(&f.channel, &first, &f.song);
  EXPECT_EQ(f.channel.voice, &modulePlayer.voices[0]);
}

}  // namespace
