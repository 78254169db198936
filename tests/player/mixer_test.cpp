/*
 * Drives the voice mixer directly on hand-built samples and checks the step, the volume split,
 * loop wrapping, crossfades, ramps and the exact bits of the output. All tests share the global
 * modulePlayer voice table, so most call resetVoices first. TestSample writes the same loop-end
 * guard value that the loader writes. Several tests compare the mixer byte for byte with
 * referenceFrames or referenceMixVoice at vector widths 512, 256 and 128, set through
 * limitMixingWidth, and then switch wide mixing back on. Positions are 32.32 fixed point: position
 * holds whole values and positionFraction the fraction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "player/mixer.h"
#include "player/module_player.h"
#include "tests/player/player_harness.h"
#include "tests/player/reference_mixer.h"

namespace {

// A step of one moves the position by exactly one sample value per output frame.
constexpr uint64_t one = uint64_t{1} << 32;

// A sample with its data block laid out as the loader lays it out.
struct TestSample {
  Sample sample{};
  // The data block comes from allocateSampleData, so it has the same layout as loaded samples.
  // Without a loop, the loop covers the whole sample.
  explicit TestSample(const std::vector<int16_t>& values, uint8_t mode = loopNone, uint32_t loopStart = 0,
                      uint32_t loopLength = 0) {
    sample.length = static_cast<uint32_t>(values.size());
    sample.data = allocateSampleData(sample.length);
    std::memcpy(sample.data, values.data(), values.size() * sizeof(int16_t));
    sample.loopMode = mode;
    sample.loopStart = mode == loopNone ? 0 : loopStart;
    sample.loopLength = mode == loopNone ? sample.length : loopLength;
    sample.bits = 16;
    uint32_t end = sample.loopStart + sample.loopLength;
    // The guard value at the loop end gives interpolation at the last loop value its wrapped
    // neighbour: the loop start for forward loops, and the previous value for ping-pong.
    if (mode == loopForward) sample.data[end] = sample.data[sample.loopStart];
    if (mode == loopPingPong) sample.data[end] = sample.data[end - 1];
  }
  // Frees what the constructor allocated, so a TestSample must outlive any voice that mixes it.
  ~TestSample() { freeSampleData(sample.data); }
};

// Clears every voice and gives each its own index and a step of one value per frame.
void resetVoices() {
  for (int i = 0; i < voiceCount; ++i) {
    modulePlayer.voices[i] = Voice{};
    modulePlayer.voices[i].index = i;
    modulePlayer.voices[i].step = one;
  }
}

// A voice already sounding at a steady volume, so no ramp runs.
Voice* steadyVoice(int index, const Sample* sample, int32_t volume, int32_t panning) {
  Voice* v = &modulePlayer.voices[index];
  v->sample = sample;
  v->direction = 1;
  setVoicePanning(v, panning);
  setVoiceVolume(v, volume);
  // The last targets and the ramped levels, which carry 8 fraction bits (hence * 256), are set to
  // the current volumes, so there is nothing to ramp toward.
  v->lastLeftTarget = v->leftVolume;
  v->lastRightTarget = v->rightVolume;
  v->rampedLeft = v->leftVolume * 256;
  v->rampedRight = v->rightVolume * 256;
  return v;
}

std::vector<float> mixOne(Voice* v, int32_t frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
  // Mixes only voice v into a zeroed, interleaved left/right buffer. The mixer adds into the
  // buffer, as the prefilled output in MatchesTheLiteralFrameArithmeticBitForBit shows.
  mixVoiceTable(v, 1, frames, out.data());
  return out;
}

TEST(Mixer, FrequencyGivesTheStep) {
  struct Case {
    int32_t hz;
    uint64_t step;
  };
  // The step is (hz << 32) / 44100, so 44100 Hz gives one value per frame. Frequencies under 100,
  // negative ones included, are raised to 100, and high ones are held just below 256 values per
  // frame.
  const Case cases[] = {
      {44100, one},
      {22050, one / 2},
      {50, (uint64_t{100} << 32) / 44100},  // raised to 100
      {-7, (uint64_t{100} << 32) / 44100},
      {8363, (uint64_t{8363} << 32) / 44100},
      {88200, 2 * one},
      {2000000000, (uint64_t{256 * 44100 - 1} << 32) / 44100},  // kept below 256 values per frame
  };
  Voice v{};
  for (const Case& c : cases) {
    setVoiceFrequency(&v, c.hz);
    EXPECT_EQ(v.step, c.step) << c.hz;
  }
  setVoiceFrequency(&v, 12345);
  // 12345 Hz is below 44100, so the whole part is 0 and only the fraction carries the step.
  EXPECT_EQ(v.step >> 32, 0u);
  EXPECT_EQ(static_cast<uint32_t>(v.step), static_cast<uint32_t>((uint64_t{12345} << 32) / 44100));
}

TEST(Mixer, VolumeAndPanningSplit) {
  struct Case {
    int32_t volume, panning, left, right;
  };
  // Left is volume * panning / 255 and right is volume * (255 - panning) / 255, both truncated.
  // For example, 100 at panning 64 gives 6400 / 255 = 25 and 19100 / 255 = 74. Panning 255 is
  // fully left.
  const Case cases[] = {
      {127, 255, 127, 0}, {127, 0, 0, 127}, {255, 128, 128, 127}, {127, 128, 63, 63},
      {100, 64, 25, 74},  {0, 200, 0, 0},
  };
  for (const Case& c : cases) {
    Voice a{};
    setVoicePanning(&a, c.panning);
    setVoiceVolume(&a, c.volume);
    EXPECT_EQ(a.leftVolume, c.left) << c.volume << "/" << c.panning;
    EXPECT_EQ(a.rightVolume, c.right) << c.volume << "/" << c.panning;
    // Setting volume and panning in the other order must give the same split.
    Voice b{};
    setVoiceVolume(&b, c.volume);
    setVoicePanning(&b, c.panning);
    EXPECT_EQ(b.leftVolume, c.left);
    EXPECT_EQ(b.rightVolume, c.right);
  }
}

TEST(Mixer, PanningSendsToOneSide) {
  resetVoices();
  TestSample s(std::vector<int16_t>(64, 1000));
  Voice* v = steadyVoice(0, &s.sample, 127, 255);
  std::vector<float> out = mixOne(v, 4);
  for (int k = 0; k < 4; ++k) {
    // A steady voice outputs value * left volume / 255 each frame, and nothing on the right.
    EXPECT_FLOAT_EQ(out[2 * k], 1000.0f * 127.0f / 255.0f);
    EXPECT_EQ(out[2 * k + 1], 0.0f);
  }
}

TEST(Mixer, ForwardLoopWrapsByTheLoopLength) {
  resetVoices();
  std::vector<int16_t> values(30);
  for (int i = 0; i < 30; ++i) values[i] = static_cast<int16_t>(i * 100);
  TestSample s(values, loopForward, 10, 5);
  Voice* v = steadyVoice(0, &s.sample, 64, 128);
  // The voice starts at 14.5 in the loop 10..15. A 13-value step reaches 27.5, and taking off the
  // loop length 5 until the position is inside gives 22.5, 17.5, then 12.5.
  v->position = 14;
  v->positionFraction = 0x80000000u;
  v->step = 13 * one;  // lands at 27.5
  mixOne(v, 1);
  EXPECT_EQ(v->position, 12u);
  EXPECT_EQ(v->positionFraction, 0x80000000u);
  EXPECT_EQ(v->sample, &s.sample);
}

TEST(Mixer, PingPongReflects) {
  struct Case {
    int32_t direction;
    uint32_t position, fraction;
    uint32_t wantPosition, wantFraction;
    int32_t wantDirection;
  };
  // Direction 1 moves forward and 2 backward. Crossing the loop end at 15, or the start at 10,
  // flips the direction.
  const Case cases[] = {
      {1, 14, 0xC0000000u, 14, 0xBFFFFFFFu, 2},  // 14.75 + 0.5 = 15.25 turns to 14.75 - 2^-32
      {2, 10, 0x40000000u, 10, 0x3FFFFFFFu, 1},  // 10.25 - 0.5 = 9.75 turns to 10.25 - 2^-32
  };
  for (const Case& c : cases) {
    resetVoices();
    TestSample s(std::vector<int16_t>(20, 7), loopPingPong, 10, 5);
    Voice* v = steadyVoice(0, &s.sample, 64, 128);
    v->direction = c.direction;
    v->position = c.position;
    v->positionFraction = c.fraction;
    v->step = one / 2;
    mixOne(v, 1);
    EXPECT_EQ(v->position, c.wantPosition);
    EXPECT_EQ(v->positionFraction, c.wantFraction);
    EXPECT_EQ(v->direction, c.wantDirection);
  }
}

TEST(Mixer, PingPongKeepsInsideAShortLoopAtAnyStep) {
  resetVoices();
  // A two-value loop (3 and 4), with a step of over seven values per frame, crosses both ends many
  // times in each frame. The position, read as signed, must stay within one value of the loop.
  TestSample s(std::vector<int16_t>(8, 5), loopPingPong, 3, 2);
  Voice* v = steadyVoice(0, &s.sample, 64, 128);
  setVoiceFrequency(v, 44100 * 7 + 123);
  for (int call = 0; call < 50; ++call) {
    mixOne(v, 37);
    int64_t x = static_cast<int64_t>(static_cast<int32_t>(v->position));
    EXPECT_GE(x, 2);
    EXPECT_LE(x, 5);
  }
}

TEST(Mixer, VoicesWithoutLoopEndAndAreReleased) {
  resetVoices();
  TestSample s(std::vector<int16_t>(10, 3000));
  Voice* atEnd = steadyVoice(0, &s.sample, 127, 128);
  // A voice already at the length is released at once and adds nothing.
  atEnd->position = 10;
  std::vector<float> out = mixOne(atEnd, 8);
  EXPECT_EQ(atEnd->sample, nullptr);
  for (float f : out) EXPECT_EQ(f, 0.0f);

  // A voice on emptySample is also released without output.
  Voice* empty = steadyVoice(1, &emptySample, 127, 128);
  out = mixOne(empty, 8);
  EXPECT_EQ(empty->sample, nullptr);
  for (float f : out) EXPECT_EQ(f, 0.0f);

  Voice* running = steadyVoice(2, &s.sample, 127, 128);
  running->position = 6;
  out = mixOne(running, 8);  // plays 6, 7, 8, 9 and stops
  EXPECT_EQ(running->sample, nullptr);
  // On running out, the sample is cleared and the position is reset to 0.
  EXPECT_EQ(running->position, 0u);
  for (int k = 0; k < 4; ++k) EXPECT_NE(out[2 * k], 0.0f) << k;
  for (int k = 4; k < 8; ++k) EXPECT_EQ(out[2 * k], 0.0f) << k;
}

TEST(Mixer, NewNoteCrossfadesWithThePartner) {
  resetVoices();
  TestSample a(std::vector<int16_t>(1000, 10000), loopForward, 0, 1000);
  TestSample b(std::vector<int16_t>(1000, 20000), loopForward, 0, 1000);
  Voice* old = steadyVoice(3, &a.sample, 127, 255);
  // Starting a note moves it onto the partner voice 32 slots up (3 to 35). The partner takes the
  // old voice's volume and panning, while the old voice keeps its sample with a left target of 0,
  // so the two fade across each other.
  Voice* next = startVoice(old, &b.sample);
  ASSERT_EQ(next, &modulePlayer.voices[35]);
  EXPECT_EQ(next->index, 35);
  EXPECT_EQ(next->volume, 127);
  EXPECT_EQ(next->leftVolume, 127);
  EXPECT_EQ(old->leftVolume, 0);
  EXPECT_EQ(old->sample, &a.sample);

  std::vector<float> fading = mixOne(old, 200);
  std::vector<float> rising = mixOne(next, 200);
  // Both ramps are linear over 128 frames. At frame 64 each is half way; the fade reaches 1/128 at
  // frame 127 and 0 at frame 128.
  const double full = 127.0 / 255.0;
  EXPECT_NEAR(fading[0], 10000 * full, 0.01);
  EXPECT_NEAR(fading[2 * 64], 10000 * full / 2, 1.0);
  EXPECT_NEAR(fading[2 * 127], 10000 * full / 128, 1.0);
  EXPECT_EQ(fading[2 * 128], 0.0f);
  EXPECT_EQ(fading[2 * 199], 0.0f);
  EXPECT_EQ(rising[0], 0.0f);
  EXPECT_NEAR(rising[2 * 64], 20000 * full / 2, 1.0);
  EXPECT_NEAR(rising[2 * 128], 20000 * full, 0.01);
  // After the ramp, the gain is the float 127 * (1/255), the same float a steady voice uses.
  EXPECT_FLOAT_EQ(rising[2 * 199], static_cast<float>(20000.0 * static_cast<float>(127 * (1.0f / 255.0f))));
  EXPECT_EQ(old->rampRemaining, 0);
  EXPECT_EQ(old->rampedLeft, 0);
  EXPECT_EQ(next->rampedLeft, 127 * 256);
  for (int k = 0; k < 200; ++k) EXPECT_EQ(fading[2 * k + 1] + rising[2 * k + 1], 0.0f);  // fully left
}

TEST(Mixer, AVolumeChangeMidRampStartsANewRampFromTheLevelReached) {
  resetVoices();
  TestSample s(std::vector<int16_t>(1000, 10000), loopForward, 0, 1000);
  // startVoice returns the voice that now plays. Here it begins silent and ramps toward volume
  // 127.
  Voice* v = startVoice(&modulePlayer.voices[0], &s.sample);
  setVoicePanning(v, 255);
  setVoiceVolume(v, 127);
  mixOne(v, 64);
  // Half of the 128-frame ramp remains.
  EXPECT_EQ(v->rampRemaining, 64);
  EXPECT_NEAR(v->rampedLeft, 127 * 256 / 2, 2);
  int32_t reached = v->rampedLeft;
  // The new target starts a fresh 128-frame ramp from the level reached. The first frame sounds at
  // reached / 256 / 255, and silence comes at frame 128.
  setVoiceVolume(v, 0);
  std::vector<float> out = mixOne(v, 130);
  EXPECT_EQ(v->rampRemaining, 0);
  EXPECT_NEAR(out[0], 10000.0 * reached / 256.0 / 255.0, 0.01);
  EXPECT_GT(out[2 * 126], 0.0f);
  EXPECT_EQ(out[2 * 128], 0.0f);
}

TEST(Mixer, ARampOfOneSideLeavesTheOtherConstantAcrossCalls) {
  resetVoices();
  TestSample s(std::vector<int16_t>(1000, 12000), loopForward, 0, 1000);
  Voice* v = steadyVoice(0, &s.sample, 100, 128);
  // Changing leftVolume alone makes only the left target differ from lastLeftTarget.
  v->leftVolume = 10;  // only the left target moves
  std::vector<float> right;
  for (int call = 0; call < 3; ++call) {
    std::vector<float> out = mixOne(v, 50);
    for (int k = 0; k < 50; ++k) right.push_back(out[2 * k + 1]);
  }
  // Across 150 frames in three calls the right output never changes. The left ramp, shorter than
  // 150 frames, has finished at 10 * 256.
  for (float r : right) EXPECT_EQ(r, right[0]);
  EXPECT_EQ(v->rightRampStep, 0.0f);
  EXPECT_EQ(v->rampRemaining, 0);
  EXPECT_EQ(v->rampedLeft, 10 * 256);
}

// The per-frame arithmetic written out literally, one frame at a time.
void referenceFrames(const Sample* s, Voice v, int32_t frames, double gainLeft, double gainRight, float stepLeft,
                     float stepRight, float* dst) {
  for (int32_t k = 0; k < frames; ++k) {
    uint32_t i = v.position;
    // The weight t takes only the top 31 bits of the fraction, scaled into [0, 1).
    double t = static_cast<double>(v.positionFraction >> 1) * (1.0 / 2147483648.0);
    double a = s->data[static_cast<int32_t>(i)];
    double b = s->data[static_cast<int32_t>(i) + 1];
    // Linear interpolation in double, between the value at the position and the one after it.
    double value = a + t * (b - a);
    // The product and the sum are separate double operations, and the result is then stored as a
    // float.
    dst[2 * k] = static_cast<float>(dst[2 * k] + value * gainLeft);
    dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + value * gainRight);
    // Ramp gains grow by a float step per frame, added into a double.
    gainLeft += stepLeft;
    gainRight += stepRight;
    // Bit 0 of the fraction is dropped before each step. There is no loop handling here, so the
    // callers keep positions inside the data.
    v.positionFraction &= ~1u;
    uint64_t x = (static_cast<uint64_t>(v.position) << 32) | v.positionFraction;
    x = v.direction == 1 ? x + v.step : x - v.step;
    v.position = static_cast<uint32_t>(x >> 32);
    v.positionFraction = static_cast<uint32_t>(x);
  }
}

TEST(Mixer, MatchesTheLiteralFrameArithmeticBitForBit) {
  std::mt19937 random(1234);
  std::vector<int16_t> values(6000);
  for (int16_t& x : values) x = static_cast<int16_t>(random());
  TestSample s(values, loopForward, 0, 6000);
  struct Case {
    int32_t direction, hz, frames, volume, panning;
    bool ramp;
  };
  const Case cases[] = {
      {1, 12345, 999, 127, 128, false}, {1, 44100, 1000, 64, 200, false}, {2, 30011, 777, 90, 17, false},
      {1, 8363 * 3 + 1, 2, 127, 255, false}, {1, 50000, 1, 33, 99, false}, {1, 17777, 128, 127, 60, true},
      {2, 23456, 100, 77, 180, true},
  };
  // Every case runs at each of the three vector widths.
  for (int width : {512, 256, 128})
  for (const Case& c : cases) {
    // Limits the mixer to this width and checks that the result equals what processorMixingWidth
    // reports for it.
    ASSERT_EQ(limitMixingWidth(width), processorMixingWidth(width));
    resetVoices();
    Voice* v = steadyVoice(0, &s.sample, c.volume, c.panning);
    v->direction = c.direction;
    v->position = c.direction == 1 ? 10 : 5900;
    v->positionFraction = static_cast<uint32_t>(random()) | 1u;  // an odd fraction loses its bit 0 first
    setVoiceFrequency(v, c.hz);
    // Zero ramped levels make the voice ramp from silence. Both gains start at 0 and grow by
    // target / 255 / rampLength per frame.
    if (c.ramp) v->rampedLeft = v->rampedRight = 0;
    Voice before = *v;
    std::vector<float> want(2 * c.frames), got(2 * c.frames);
    // Prefilling the output with random values shows that the mixer adds into the buffer rather
    // than overwriting it.
    for (int k = 0; k < 2 * c.frames; ++k) want[k] = got[k] = static_cast<float>(random() % 20000) - 10000.0f;

    // The gains are formed in float and then widened to double, so the reference uses the same
    // gain bits as the mixer.
    double gainLeft = static_cast<float>(c.volume ? v->leftVolume * (1.0f / 255.0f) : 0.0f);
    double gainRight = static_cast<float>(v->rightVolume * (1.0f / 255.0f));
    float stepLeft = 0, stepRight = 0;
    if (c.ramp) {
      gainLeft = gainRight = 0.0;
      stepLeft = static_cast<float>(v->leftVolume) * (1.0f / 255.0f) * (1.0f / rampLength);
      stepRight = static_cast<float>(v->rightVolume) * (1.0f / 255.0f) * (1.0f / rampLength);
    }
    referenceFrames(&s.sample, before, c.frames, gainLeft, gainRight, stepLeft, stepRight, want.data());
    mixVoiceTable(v, 1, c.frames, got.data());
    // The widest loop actually run must be the width in force.
    EXPECT_EQ(widestMixingLoopRun(), processorMixingWidth(width)) << "width " << width << " hz " << c.hz;
    // memcmp compares the float bits, so even a one-unit difference in the last place fails.
    for (int k = 0; k < 2 * c.frames; ++k)
      ASSERT_EQ(std::memcmp(&want[k], &got[k], sizeof(float)), 0)
          << "width " << width << " hz " << c.hz << " value " << k << ": " << want[k] << " vs " << got[k];
    // The position must end where the same fixed-point steps, with bit 0 dropped each frame, leave
    // it.
    Voice stepped = before;
    for (int k = 0; k < c.frames; ++k) {
      stepped.positionFraction &= ~1u;
      uint64_t x = (static_cast<uint64_t>(stepped.position) << 32) | stepped.positionFraction;
      x = c.direction == 1 ? x + stepped.step : x - stepped.step;
      stepped.position = static_cast<uint32_t>(x >> 32);
      stepped.positionFraction = static_cast<uint32_t>(x);
    }
    EXPECT_EQ(v->position, stepped.position) << c.hz;
    EXPECT_EQ(v->positionFraction, stepped.positionFraction) << c.hz;
  }
  // Leaves wide mixing switched on for the tests that follow.
  setWideMixing(true);
}

// The product and the sum are rounded each on its own: a fused multiply-add gives this frame, whose
// sum lies within a hair of a point halfway between two floats, one unit more in its last place.
TEST(Mixer, RoundsTheProductBeforeTheSum) {
  std::vector<int16_t> values;
  // With alternating values, an even start and a step of two values, each frame interpolates from
  // -30745 toward -11356 at one fixed fraction.
  for (int i = 0; i < 64; ++i) values.push_back(i % 2 ? -11356 : -30745);
  TestSample s(values, loopForward, 0, 64);
  const float dstLeft = 0x1.b3113p+13f, dstRight = 100.0f;
  for (int width : {512, 256, 128}) {
    ASSERT_EQ(limitMixingWidth(width), processorMixingWidth(width));
    resetVoices();
    Voice* v = steadyVoice(0, &s.sample, 116, 255);  // left volume 116, right 0
    v->step = 2 * one;  // every frame reads the same two values at the same fraction
    // The fraction is even, so clearing bit 0 changes nothing and t stays 15537715 / 2^31 on every
    // frame.
    v->positionFraction = 2 * 15537715u;
    const int32_t frames = 21;  // vector bodies and tails alike
    std::vector<float> out(2 * frames);
    for (int k = 0; k < frames; ++k) out[2 * k] = dstLeft, out[2 * k + 1] = dstRight;
    mixVoiceTable(v, 1, frames, out.data());
    EXPECT_EQ(widestMixingLoopRun(), processorMixingWidth(width)) << "width " << width;
    for (int k = 0; k < frames; ++k) {
      ASSERT_EQ(out[2 * k], 0x1.6e54f4p-9f) << "width " << width << " frame " << k;
      // Right volume 0 leaves the right channel at its starting value.
      ASSERT_EQ(out[2 * k + 1], dstRight) << "width " << width << " frame " << k;
    }
  }
  setWideMixing(true);
}

// A voice that has faded out only moves from loop end to loop end; where it ends up must be where
// the plain algorithm puts it, call after call, whatever the loop and the step.
TEST(Mixer, FadedOutVoicesMoveLikeThePlainAlgorithm) {
  struct Case {
    uint8_t mode;
    uint32_t loopStart, loopLength;
    int32_t hz;
  };
  const Case cases[] = {
      {loopForward, 0, 1, 44100},     {loopForward, 3, 5, 20011},  {loopForward, 10, 37, 52919},
      {loopForward, 0, 64, 8363},     {loopForward, 7, 3, 131071}, {loopForward, 100, 900, 300007},
      {loopPingPong, 5, 17, 33333},   {loopNone, 0, 0, 12345},
  };
  std::mt19937 random(99);
  for (const Case& c : cases) {
    TestSample s(std::vector<int16_t>(1000, 7), c.mode, c.loopStart, c.loopLength);
    resetVoices();
    // With volume 0 on both sides, only the position moves.
    Voice* v = steadyVoice(0, &s.sample, 0, 128);
    setVoiceFrequency(v, c.hz);
    // The voice starts in the middle of the loop at a random fraction.
    v->position = c.loopStart + c.loopLength / 2;
    v->positionFraction = static_cast<uint32_t>(random());
    Voice plain = *v;
    std::vector<float> out(2 * 1000), plainOut(2 * 1000);
    for (int call = 0; call < 60; ++call) {
      // Random frame counts from 1 to 999 end the calls at many different points in the loop.
      int32_t frames = 1 + static_cast<int32_t>(random() % 999);
      mixVoiceTable(v, 1, frames, out.data());
      referenceMixVoice(&plain, frames, plainOut.data());
      // The whole Voice must match the reference byte for byte after each call, not only its
      // position.
      ASSERT_EQ(std::memcmp(v, &plain, sizeof plain), 0) << "hz " << c.hz << " loop " << c.loopLength << " call " << call;
      // Once the voice is released there is nothing more to move.
      if (!v->sample) break;
    }
  }
}

// Moving voices on without mixing (as a seek does) must leave every field as mixing leaves it,
// whatever each voice is doing: rising, fading out, changing target mid-ramp, looping either way,
// running out, or sounding at volume 0.
TEST(Mixer, AdvancingLeavesEveryVoiceAsMixingDoes) {
  auto wave = [](int length) {
    std::vector<int16_t> values(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) values[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(0.21 * i));
    return values;
  };
  TestSample forward(wave(300), loopForward, 100, 150);
  TestSample pingPong(wave(200), loopPingPong, 20, 37);
  TestSample oneShot(wave(5000));
  // The counts fall before, at and after the ramp end (67, 68, 69) and around the point where the
  // one-shot voice runs out near 200.
  for (int32_t frames : {1, 37, 67, 68, 69, 200, 884, 5000}) {
    resetVoices();
    Voice* old = steadyVoice(0, &forward.sample, 100, 60);
    setVoiceFrequency(old, 30011);
    // The volume is set on the partner voice that startVoice returns, giving it a target of 90
    // while voice 0 fades.
    setVoiceVolume(startVoice(old, &forward.sample), 90);  // crossfade with voice 32
    Voice* backward = steadyVoice(1, &pingPong.sample, 50, 200);
    setVoiceFrequency(backward, 70001);  // an odd step fraction
    backward->direction = 2;
    backward->position = 40;
    setVoiceVolume(backward, 120);
    Voice* ending = steadyVoice(2, &oneShot.sample, 127, 128);
    ending->position = 4700;  // runs out about 195 frames after the ramps began
    setVoiceFrequency(ending, 52000);
    setVoiceVolume(ending, 10);
    setVoiceFrequency(steadyVoice(3, &pingPong.sample, 0, 128), 12345);
    setVoiceFrequency(steadyVoice(4, &forward.sample, 77, 30), 9001);
    Voice* settled = steadyVoice(5, &pingPong.sample, 0, 255);
    setVoiceFrequency(settled, 11025);  // still going backward when the ramp stops
    settled->direction = 2;
    settled->position = 56;
    setVoiceVolume(settled, 120);
    std::vector<float> out(2 * 60);
    mixVoices(60, out.data());  // every ramp is now 60 frames in, 68 to go
    setVoiceVolume(backward, 30);  // a new target mid-ramp
    setVoiceVolume(settled, settled->rampedLeft >> 8);  // the level reached: the ramp stops short

    Voice before[voiceCount];
    // Saves every voice, mixes, and keeps the result. It then restores the saved state and
    // advances instead, so both paths start from the same state.
    std::memcpy(before, modulePlayer.voices, sizeof before);
    std::vector<float> mixed(2 * static_cast<size_t>(frames));
    mixVoices(frames, mixed.data());
    Voice afterMixing[voiceCount];
    std::memcpy(afterMixing, modulePlayer.voices, sizeof afterMixing);
    std::memcpy(modulePlayer.voices, before, sizeof before);
    advanceVoices(frames);
    for (int i = 0; i < voiceCount; ++i) {
      EXPECT_EQ(std::memcmp(&afterMixing[i], &modulePlayer.voices[i], sizeof(Voice)), 0)
          << "voice " << i << " after " << frames << " frames";
    }
    // The one-shot voice is released only once the frame count reaches its end.
    EXPECT_EQ(afterMixing[2].sample, frames >= 200 ? nullptr : &oneShot.sample);
  }
}

TEST(Mixer, NothingForNoFrames) {
  resetVoices();
  TestSample s(std::vector<int16_t>(16, 100));
  Voice* v = steadyVoice(0, &s.sample, 127, 128);
  float out[4] = {1, 2, 3, 4};
  // Zero and negative frame counts leave the output and every voice untouched.
  mixVoices(0, out);
  mixVoices(-5, out);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(v->position, 0u);
}

TEST(Mixer, AForwardLoopFromZeroNeverReadsOutsideTheData) {
  // A step whose fraction leaves the position a hair short of the loop end when the pass ends.
  resetVoices();
  std::vector<int16_t> values(64);
  for (int i = 0; i < 64; ++i) values[i] = static_cast<int16_t>(i * 500 - 16000);
  TestSample s(values, loopForward, 0, 64);
  Voice* v = steadyVoice(0, &s.sample, 127, 128);
  v->positionFraction = 0xFFFFFF38u;  // 200 units below an integer
  v->step = one;
  // 64 * 50 frames make fifty passes of the loop, and every output must stay finite.
  std::vector<float> out = mixOne(v, 64 * 50);
  for (float f : out) ASSERT_TRUE(std::isfinite(f));
  // The position, read as signed, must lie from -1 to 63. With the zero value before the data and
  // the guard after the loop, reads at the position and the one after it stay inside the block.
  EXPECT_LE(static_cast<int32_t>(v->position), 63);
  EXPECT_GE(static_cast<int32_t>(v->position), -1);
}

}  // namespace
