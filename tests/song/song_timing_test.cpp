// The song against the show's clock: the main loop's kick rule over the song's rows, and the
// musical moments the pictures are timed to.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/song/song_file.h"

namespace {
constexpr int64_t framesPerTick = 874;  // 44,100 Hz at BPM 126, as the engine truncates it
constexpr int64_t blockFrames = 884;    // the output's position records cover one block each
constexpr double musicStartMs = 13700.0;

struct RowSpan {
  int order, row;
  int64_t startFrame;
};

const SongFile& song() {
  static const SongFile file = readSongFile(SONG_FILE);
  return file;
}

// One pass through the order list: where each row starts, with speed changes taking effect on
// their own row as the engine applies them on tick 0.
std::vector<RowSpan> timeline(const SongFile& s, int64_t& endFrame) {
  std::vector<RowSpan> rows;
  int speed = s.speed;
  int64_t frame = 0;
  for (int o = 0; o < s.songLength; ++o)
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < s.channels; ++c) {
        const SongCell& cell = songCell(s, s.order[o], r, c);
        if (cell.effect == 15 && cell.parameter > 0 && cell.parameter < 32) speed = cell.parameter;
      }
      rows.push_back({o, r, frame});
      frame += speed * framesPerTick;
    }
  endFrame = frame;
  return rows;
}

const RowSpan& rowAt(const std::vector<RowSpan>& rows, int64_t frame) {
  size_t lo = 0, hi = rows.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    (rows[mid].startFrame <= frame ? lo : hi) = mid;
  }
  return rows[lo];
}

struct Kick {
  double showMs;
  int order, row;
};

// The main loop at 60 frames a second: it reads the position record of the block being heard
// (the song position at that block's end) and kicks on a new, non-empty channel-0 instrument on
// a new row.
std::vector<Kick> simulateKicks(const SongFile& s) {
  int64_t endFrame = 0;
  std::vector<RowSpan> rows = timeline(s, endFrame);
  std::vector<Kick> kicks;
  int prevRow = 0, prevInstrument = 199;
  for (int64_t k = 0;; ++k) {
    double showMs = 10000.0 + double(k) * 1000.0 / 60.0;
    int order = 0, row = 0;
    if (showMs >= musicStartMs) {
      int64_t heard = int64_t((showMs - musicStartMs) * 44.1);
      int64_t recordFrame = (heard / blockFrames + 1) * blockFrames - 1;
      if (recordFrame >= endFrame) break;
      const RowSpan& at = rowAt(rows, recordFrame);
      order = at.order;
      row = at.row;
    }
    int instrument = songCell(s, s.order[order], row, 0).instrument;
    if (instrument != prevInstrument && instrument != 0 && row != prevRow) kicks.push_back({showMs, order, row});
    prevRow = row;
    prevInstrument = instrument;
  }
  return kicks;
}
}  // namespace

TEST(SongTiming, OnePassLastsFourToFiveMinutes) {
  int64_t endFrame = 0;
  timeline(song(), endFrame);
  double seconds = double(endFrame) / 44100.0;
  EXPECT_GT(seconds, 240.0);
  EXPECT_LT(seconds, 300.0);
}

TEST(SongTiming, KicksStartAtTheDropAndFallOnTheBeat) {
  const SongFile& s = song();
  ASSERT_FALSE(s.bytes.empty());
  std::vector<Kick> kicks = simulateKicks(s);
  ASSERT_FALSE(kicks.empty());
  // The drop: row 16 of the first position, 16 rows of 16 ticks after the music starts, as the
  // box wall starts turning at 18,820 ms.
  EXPECT_EQ(kicks[0].order, 0);
  EXPECT_EQ(kicks[0].row, 16);
  EXPECT_GE(kicks[0].showMs, 18760.0);
  EXPECT_LE(kicks[0].showMs, 18840.0);

  int cells = 0;
  for (int o = 0; o < s.songLength; ++o)
    for (int r = 0; r < 64; ++r)
      if (songCell(s, s.order[o], r, 0).instrument != 0) ++cells;
  EXPECT_EQ(int(kicks.size()), cells) << "every kick cell is seen exactly once";
  EXPECT_GT(cells, 400);

  std::vector<int> perPosition(s.songLength, 0);
  for (const Kick& kick : kicks) {
    EXPECT_EQ(kick.row % 4, 0) << "off the beat at position " << kick.order << " row " << kick.row;
    ++perPosition[kick.order];
  }
  for (size_t i = 1; i < kicks.size(); ++i) {
    double gap = kicks[i].showMs - kicks[i - 1].showMs;
    EXPECT_GT(gap, 476.0 - 35.0) << "two kicks within a beat at " << kicks[i].showMs;
  }
  int fullBars = 0, thin = 0;
  for (int o = 1; o < s.songLength; ++o) {
    if (perPosition[o] >= 15) ++fullBars;
    if (perPosition[o] <= 8) ++thin;
  }
  EXPECT_GE(fullBars, 20) << "the beat carries most of the song";
  EXPECT_GE(thin, 2) << "the breakdown thins the beat out";
}

// New notes on the effects channel at the title (24,700), the logo (29,700) and the logo rising
// (35,700 to 38,700).
TEST(SongTiming, EffectsLandOnTheShowsMoments) {
  const SongFile& s = song();
  int64_t endFrame = 0;
  std::vector<RowSpan> rows = timeline(s, endFrame);
  std::vector<double> hits;
  for (const RowSpan& span : rows) {
    const SongCell& cell = songCell(s, s.order[span.order], span.row, 7);
    if (cell.note >= 1 && cell.note <= 96) hits.push_back(musicStartMs + double(span.startFrame) / 44.1);
  }
  for (double moment : {24700.0, 29700.0, 35700.0}) {
    bool found = false;
    for (double hit : hits) found = found || (hit > moment - 300.0 && hit < moment + 300.0);
    EXPECT_TRUE(found) << "nothing lands near " << moment << " ms";
  }
}
