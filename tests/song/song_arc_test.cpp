// The song's arc as the listener hears it, measured on xmrender's render of the committed song with
// the measure in tools/song-review (ITU-R BS.1770 loudness: K-weighting, 400 ms blocks, gates at
// -70 LUFS and -10 LU; EBU Tech 3342 loudness range: 3 s windows, gates at -70 LUFS and -20 LU,
// 10th to 95th percentile), the sections named by the score's order list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "player/wav_reader.h"
#include "tools/song-review/song_arc.h"
#include "tools/songc/score_parser.h"

namespace {
std::filesystem::path freshDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<int16_t> render(const std::string& song, const std::filesystem::path& wav) {
  std::string command = std::string("\"") + XMRENDER + "\" \"" + song + "\" \"" + wav.string() + "\" > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<int16_t> frames;
  std::string error;
  EXPECT_TRUE(readWavFile(wav.c_str(), frames, error)) << error;
  return frames;
}

struct Arc {
  Score score;
  std::vector<int16_t> frames;
  ArcReport report;
};

const Arc& arc() {
  static const Arc measured = [] {
    Arc a;
    a.score = parseScore(SCORE_DIR);
    std::filesystem::path dir = freshDir("song-arc");
    a.frames = render(SONG_FILE, dir / "song.wav");
    std::filesystem::remove_all(dir);
    a.report = analyseArc(a.score, a.frames);
    return a;
  }();
  return measured;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A run of sections: where it starts and ends, its loudness gated over it as one, its kicks.
struct Stretch {
  double start = 1e9, end = 0.0, lufs = 0.0;
  int kicks = 0, count = 0;
};

double meanLufs(const std::string& prefix) {
  double sum = 0.0;
  int n = 0;
  for (const ArcSectionFigures& s : arc().report.sections)
    if (startsWith(s.name, prefix)) {
      sum += s.lufs;
      ++n;
    }
  EXPECT_GT(n, 0) << prefix;
  return n ? sum / n : 0.0;
}

const ArcSectionFigures& section(size_t position) { return arc().report.sections.at(position); }

size_t firstPosition(const std::string& name) {
  const auto& sections = arc().report.sections;
  for (size_t i = 0; i < sections.size(); ++i)
    if (sections[i].name == name) return i;
  ADD_FAILURE() << "no section " << name;
  return 0;
}
}  // namespace

// The loudness range of a mix with a shape, at a listening level, with headroom.
TEST(SongArc, LoudnessRangeLevelAndPeak) {
  const ArcReport& r = arc().report;
  ASSERT_GT(arc().frames.size(), size_t(2 * 44100 * 240)) << "a whole pass";
  EXPECT_GE(r.range, 5.0);
  EXPECT_GE(r.integrated, -16.0);
  EXPECT_LE(r.integrated, -13.0);
  EXPECT_LE(r.peakDb, -1.0);
}

// The breakdown: half a minute or more without kick drum or bass, well below the loudest 30 s, and
// the pictures at rest; the quietest 30 s of the song's middle begins in it.
TEST(SongArc, TheBreakdownDropsTheKickAndTheBass) {
  const Arc& a = arc();
  const ArcReport& r = a.report;
  Stretch breakdown;
  size_t first = 0, last = 0;
  for (size_t i = 0; i < r.sections.size(); ++i) {
    const ArcSectionFigures& s = r.sections[i];
    if (!startsWith(s.name, "break")) continue;
    if (breakdown.count == 0) first = i;
    EXPECT_EQ(i, first + size_t(breakdown.count)) << "the breakdown is one stretch";
    last = i;
    breakdown.start = std::min(breakdown.start, s.start);
    breakdown.end = std::max(breakdown.end, s.start + s.length);
    breakdown.kicks += s.kicks;
    ++breakdown.count;
  }
  ASSERT_GT(breakdown.count, 0);
  EXPECT_GE(breakdown.end - breakdown.start, 30.0);
  size_t from = stepAt(breakdown.start), to = stepAt(breakdown.end);
  breakdown.lufs = gatedLoudness(r.steps, from, to);
  EXPECT_LE(breakdown.lufs, r.loudest.lufs - 6.0) << "breakdown " << breakdown.lufs << ", loudest " << r.loudest.lufs;
  EXPECT_LE(r.quietest.lufs, r.loudest.lufs - 6.0);
  EXPECT_GE(r.quietest.start, breakdown.start - 1.0);
  EXPECT_LT(r.quietest.start, breakdown.end);
  EXPECT_LE(4 * breakdown.kicks, r.loudest.kicks) << "kicks in the breakdown";
  EXPECT_LE(4 * r.quietest.kicks, r.loudest.kicks);
  // Kick and bass live below 150 Hz: without them the low band is a small share.
  double low = 0.0, all = 0.0;
  for (size_t i = first; i <= last; ++i) {
    low += section(i).lowShare * section(i).length;
    all += section(i).length;
  }
  EXPECT_LE(low / all, 0.25);
}

// The order of loudness the score describes: the intro grows into the theme, the verses sit below
// the choruses, the build rises into the return, the return or the finale is the loudest stretch,
// and the outro thins out after the last groove.
TEST(SongArc, TheSectionsRiseAndFallAsTheScoreDescribes) {
  const ArcReport& r = arc().report;
  ASSERT_GE(r.sections.size(), 5u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_LT(section(i).lufs, section(i + 1).lufs - 0.5) << section(i).name << " into " << section(i + 1).name;
  EXPECT_LT(meanLufs("verse"), meanLufs("chorus") - 2.0);
  size_t build = firstPosition("build1");
  EXPECT_LT(section(build).lufs, section(build + 1).lufs - 2.0);
  EXPECT_LT(section(build + 1).lufs, section(build + 2).lufs - 1.0);
  EXPECT_EQ(section(build + 2).name, "return1");
  EXPECT_GE(r.loudest.start, section(build + 2).start - 1.0) << "the loudest 30 s after the build";
  size_t end = r.sections.size() - 1;
  EXPECT_LT(section(end).lufs, section(end - 1).lufs - 2.0) << "the outro thins";
  EXPECT_LT(section(end - 1).lufs, r.loudest.lufs - 2.0);
}

// The player mixes every voice into a float block and clamps only when converting it to 16 bits:
// the song stays inside that range not just at the end but after every channel is added (each
// channel rendered alone, the running sums in the mixer's channel order), and the parts add up to
// the whole.
TEST(SongArc, NoSumInTheMixReachesTheClamp) {
  const Arc& a = arc();
  std::filesystem::path dir = freshDir("song-arc-parts");
  std::vector<int64_t> running(a.frames.size(), 0);
  int64_t largest = 0;
  for (const std::string& channel : a.score.channelNames) {
    std::filesystem::path part = dir / (channel + ".xm");
    std::string command = std::string("\"") + SONGC + "\" \"" + SCORE_DIR + "\" \"" + part.string() + "\" --only " + channel;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<int16_t> frames = render(part.string(), dir / (channel + ".wav"));
    ASSERT_EQ(frames.size(), a.frames.size()) << channel;
    for (size_t i = 0; i < frames.size(); ++i) {
      ASSERT_LT(std::abs(int(frames[i])), 32767) << channel << " alone reaches the clamp";
      running[i] += frames[i];
      largest = std::max(largest, std::abs(running[i]));
    }
  }
  std::filesystem::remove_all(dir);
  EXPECT_LT(largest, 32767);
  int64_t apart = 0;
  for (size_t i = 0; i < running.size(); ++i) apart = std::max(apart, std::abs(running[i] - a.frames[i]));
  EXPECT_LE(apart, 8) << "each part rounds once";
}
