// The compiler: it reproduces the committed song from the score, reads the cell notation as
// documented, and its arithmetic and pitch mapping are right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/songc/dsp_math.h"
#include "tools/songc/score_parser.h"
#include "tools/songc/synth.h"

namespace {
// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector rather
// than an error, which is why the committed song is checked for emptiness below.
std::vector<char> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Named by process id so runs in separate processes get separate directories; anything left from
// an earlier run with the same id is removed first.
std::filesystem::path freshDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

TEST(SongCompiler, ReproducesTheCommittedSongByteForByte) {
  std::filesystem::path dir = freshDir("songc-build");
  std::filesystem::path out = dir / "song.xm";
  std::string command = std::string("\"") + SONGC + "\" \"" + SCORE_DIR + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<char> built = readAll(out);
  std::vector<char> committed = readAll(SONG_FILE);
  ASSERT_FALSE(committed.empty());
  // Equal sizes must hold first, so the scan below can index both vectors up to built.size().
  ASSERT_EQ(built.size(), committed.size());
  // Ends equal to the size when every byte matches; otherwise it stops at the first mismatch,
  // which the failure message reports.
  size_t firstDifference = 0;
  while (firstDifference < built.size() && built[firstDifference] == committed[firstDifference]) ++firstDifference;
  EXPECT_EQ(firstDifference, built.size()) << "first differing byte";
  std::filesystem::remove_all(dir);
}

TEST(SongCompiler, RefusesABrokenScoreNamingTheLine) {
  std::filesystem::path dir = freshDir("songc-broken");
  {
    std::ofstream song(dir / "song.txt");
    song << "channels a b c d e f g h\n"
            "instrument tone\n"
            "  wave osc shape=sine\n"
            "phrase p @tone\n"
            "  C-4 . H-4\n";
  }
  // stderr goes to err.txt so the error text can be searched.
  std::string command = std::string("\"") + SONGC + "\" \"" + dir.string() + "\" \"" + (dir / "out.xm").string() +
                        "\" 2> \"" + (dir / "err.txt").string() + "\"";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::vector<char> err = readAll(dir / "err.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("song.txt:5"), std::string::npos);
  // A refused score must leave no partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.xm"));
  std::filesystem::remove_all(dir);
}

TEST(SongCompiler, ReadsCellTokens) {
  struct Case {
    const char* token;
    int note, volume, effect, parameter;
    const char* instrument;  // after the phrase default "dflt"
  };
  // Notes count octave * 12 + semitone + 1 (C-0 = 1, C-4 = 49, B-7 = 96), and "^" is 97. vNN is
  // decimal plus 0x10 (v40 = 0x38). Other volume letters fill the high nibble (g8 = 0xF8, pB =
  // 0xCB). Three hex digits are an effect and its parameter (ED3 = 14, 0xD3). "@-", "^" and "."
  // leave the instrument empty.
  const Case cases[] = {
      {"C-4", 49, 0, 0, 0, "dflt"},
      {"C#4/@lead/v40/F06", 50, 0x38, 15, 6, "lead"},
      {"A-1/900", 22, 0, 9, 0, "dflt"},
      {"^", 97, 0, 0, 0, ""},
      {"./ED3", 0, 0, 14, 0xD3, ""},
      {"E-5/@-/305", 65, 0, 3, 5, ""},
      {"B-7/g8", 96, 0xF8, 0, 0, "dflt"},
      {"C-0/d2", 1, 0x62, 0, 0, "dflt"},
      {"G-4/f4", 56, 0x84, 0, 0, "dflt"},
      {"G-4/pB/C2C", 56, 0xCB, 12, 0x2C, "dflt"},
      {"D-3/v0/E24", 39, 0x10, 14, 0x24, "dflt"},
      {"F-2/l2", 30, 0xD2, 0, 0, "dflt"},
      {"F-2/rF", 30, 0xEF, 0, 0, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // Reset for each case because parseCellToken writes the current instrument back through this
    // argument.
    std::string instrument = "dflt";
    Cell cell = parseCellToken(c.token, instrument, 0);
    EXPECT_EQ(cell.note, c.note);
    EXPECT_EQ(cell.volume, c.volume);
    EXPECT_EQ(cell.effect, c.effect);
    EXPECT_EQ(cell.parameter, c.parameter);
    EXPECT_EQ(instrument, c.instrument);
  }
  // Refused tokens: an unknown note or octave, a volume over 64, an unknown letter, a missing or
  // bad digit, an empty field, and two volume or two effect fields in one cell.
  for (const char* bad : {"H-4", "C-8", "C-4/v65", "C-4/q1", "C-4/d", "C-4//v1", "C-4/vx", "C-4/v10/d1", "C-4/F06/305"}) {
    std::string instrument;
    EXPECT_THROW(parseCellToken(bad, instrument, 0), std::runtime_error) << bad;
  }
  std::string instrument = "dflt";
  // The third argument shifts the note; B-7 raised by one passes 96.
  EXPECT_THROW(parseCellToken("B-7", instrument, 1), std::runtime_error) << "transposed past the top";
}

// NAME:L is a fader on one use of a phrase: the volumes it sets and its instrument's own volume on
// notes that set none, times L / 64 rounded; other cells and other uses keep theirs. A note whose
// volume column holds another command, or that sets its volume again with Cxx, cannot be scaled.
TEST(SongCompiler, APhraseLevelScalesItsVolumes) {
  std::filesystem::path dir = freshDir("songc-level");
  // Rewrites song.txt with channel a playing phrase p as `use` and channel b playing it plainly,
  // for comparison.
  auto write = [&](const std::string& use) {
    std::ofstream song(dir / "song.txt");
    song << "channels a b c d e f g h\n"
            "instrument tone\n  wave osc shape=sine\n  volume 40\n"
            "instrument other\n  wave osc shape=sine\n  volume 64\n"
            "phrase p @tone\n  C-4 D-4/v33 ./v64 E-4/@other ^ F-4/@-\n"
            "phrase q @tone\n  C-4/pB\n"
            "phrase r @tone\n  C-4/C28\n"
            "pattern one\n  a " << use << "\n  b p\n"
            "order one\n";
  };
  write("p:32");
  Score score = parseScore(dir.string());
  ASSERT_EQ(score.patterns.size(), 1u);
  const std::vector<Cell>& faded = score.patterns[0].channels[0];
  const std::vector<Cell>& plain = score.patterns[0].channels[1];
  // Halving gives 40 -> 20, 33 -> 16.5 rounded to 17, and 64 -> 32 for both the explicit v64 and
  // the other instrument's own volume. The key-off and the note with no instrument stay empty.
  const int expected[] = {0x10 + 20, 0x10 + 17, 0x10 + 32, 0x10 + 32, 0, 0};  // 40, 33, 64, 64 halved
  const int unscaled[] = {0, 0x10 + 33, 0x10 + 64, 0, 0, 0};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(faded[row].volume, expected[row]) << "row " << row;
    EXPECT_EQ(plain[row].volume, unscaled[row]) << "row " << row;
  }
  EXPECT_EQ(faded[5].note, plain[5].note);
  // p:65 exceeds 64; q's volume column holds panning and r sets its volume with C28, so neither
  // can be scaled.
  for (const char* refused : {"p:65", "q:32", "r:32"}) {
    write(refused);
    EXPECT_THROW(parseScore(dir.string()), std::runtime_error) << refused;
  }
  write("p:0*2");
  // Row 6 lies past the six cells of one play of p. At level 0 the tone's volume 40 scales to
  // nothing, written as 0x10 rather than left empty.
  EXPECT_EQ(parseScore(dir.string()).patterns[0].channels[0][6].volume, 0x10);
  std::filesystem::remove_all(dir);
}

// The synthesizer avoids the C library's transcendental functions so the bytes are the same
// everywhere; its own must still be accurate.
TEST(SongCompiler, OwnMathAgreesWithTheLibrary) {
  // The large arguments exercise the reduction of the angle as well as the core approximation.
  for (double x : {-1000.3, -7.0, -3.14159, -0.5, 0.0, 1e-9, 0.7853981, 1.5, 3.0, 6.283, 100.25, 12345.678}) {
    EXPECT_NEAR(dsin(x), std::sin(x), 1e-12) << x;
    EXPECT_NEAR(dcos(x), std::cos(x), 1e-12) << x;
  }
  // Compared as a ratio because exp spans from about 1e-22 to 1e34 over these inputs.
  for (double x : {-50.0, -3.3, -1e-6, 0.0, 0.5, 1.0, 2.302585, 20.0, 80.0})
    EXPECT_NEAR(dexp(x) / std::exp(x), 1.0, 1e-13) << x;
  for (double x : {1e-5, 0.3, 0.70710678, 1.0, 2.0, 10.0, 44100.0, 1e8})
    EXPECT_NEAR(dlog(x), std::log(x), 1e-12) << x;
  for (double x : {-8.0, -0.5, 0.25, 1.0, 3.0}) EXPECT_NEAR(dtanh(x), std::tanh(x), 1e-13) << x;
  // Note 58 is A-4 under the numbering above, so 440 Hz and 261.6256 Hz for C-4 pin the scale to
  // equal temperament on A440.
  EXPECT_NEAR(noteHz(58), 440.0, 1e-9);
  EXPECT_NEAR(noteHz(49), 261.6255653, 1e-6);
}

// A sample rendered for its base note plays at that note's pitch: the relative note and the
// rate it implies (C-4 = 8,363 Hz on the Amiga table) match the rendered waveform.
TEST(SongCompiler, RenderedPitchMatchesTheBaseNote) {
  struct Case {
    int baseNote;
    double rate;
  };
  for (Case c : {Case{58, 22050.0}, Case{22, 16000.0}, Case{46, 8000.0}, Case{70, 33000.0}}) {
    InstrumentDef inst;
    inst.name = "probe";
    inst.wave = "osc";
    inst.params["shape"] = "sine";
    inst.params["attack"] = "0";
    inst.seconds = 1.0;
    inst.baseNote = c.baseNote;
    inst.rate = c.rate;
    RenderedSample sample = renderInstrument(inst);
    double rate = sampleRateFor(c.baseNote, sample.relativeNote);
    // A log2 ratio under 1/24 means the rate is within half a semitone, as rounding the relative
    // note to the nearest semitone allows.
    EXPECT_LT(std::fabs(std::log2(rate / c.rate)), 1.0 / 24.0 + 1e-9) << "nearest semitone to the wanted rate";
    // Counts upward zero crossings, one per cycle of the sine. For base note 58 that is about 440
    // over one second of playback at the derived rate.
    int crossings = 0;
    for (size_t i = 1; i < sample.data.size(); ++i)
      if (sample.data[i - 1] < 0 && sample.data[i] >= 0) ++crossings;
    double seconds = double(sample.data.size()) / rate;
    EXPECT_NEAR(crossings / seconds, noteHz(c.baseNote), 2.0) << "base note " << c.baseNote;
  }
}
