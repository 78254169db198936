// The song's loudness measure (tools/song-review/song_arc) on the reference signals of its
// definitions, ITU-R BS.1770 and EBU Tech 3342.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/song-review/song_arc.h"

// The measure itself on the reference signals of its definitions: a 997 Hz stereo tone reads its
// level in dBFS, the K-weighting lifts the highs by about 3.4 dB and lowers 60 Hz by about 3.6 dB,
// silence is gated out, and 20 s at -20 then 20 s at -30 dBFS span 10 LU (EBU Tech 3342's first case).
TEST(SongArc, TheMeasureReadsTheReferenceSignals) {
  auto tone = [](std::vector<int16_t>& frames, double hz, double dbfs, double seconds) {
    double amplitude = 32768.0 * std::pow(10.0, dbfs / 20.0);
    size_t first = frames.size() / 2, count = size_t(seconds * arcRate);
    for (size_t i = 0; i < count; ++i) {
      double t = double(first + i) / arcRate;
      int16_t v = int16_t(std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * t)));
      frames.push_back(v);
      frames.push_back(v);
    }
  };
  struct Case {
    double hz, dbfs, lufs;
  };
  for (Case c : {Case{997.0, -20.0, -20.0}, Case{10000.0, -20.0, -16.6}, Case{60.0, -20.0, -23.6}, Case{997.0, -30.0, -30.0}}) {
    std::vector<int16_t> frames;
    tone(frames, c.hz, c.dbfs, 10.0);
    std::vector<double> steps = kWeightedSteps(frames);
    EXPECT_NEAR(gatedLoudness(steps, 0, steps.size()), c.lufs, 0.1) << c.hz << " Hz at " << c.dbfs << " dBFS";
  }
  std::vector<int16_t> frames;
  tone(frames, 997.0, -20.0, 20.0);
  frames.resize(frames.size() + 2 * 20 * arcRate, 0);
  std::vector<double> steps = kWeightedSteps(frames);
  EXPECT_NEAR(gatedLoudness(steps, 0, steps.size()), -20.0, 0.1) << "silence is gated out";
  frames.resize(2 * 20 * arcRate);
  tone(frames, 997.0, -30.0, 20.0);
  steps = kWeightedSteps(frames);
  EXPECT_NEAR(loudnessRange(steps), 10.0, 0.1);
  EXPECT_NEAR(gatedLoudness(steps, stepAt(20.0), stepAt(40.0)), -30.0, 0.1);
}
