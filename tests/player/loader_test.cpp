/*
 * Builds small XM songs with the test harness, loads them through loadSong or loadImage, and
 * checks the resulting Module field by field. Each test starts from baseSong and changes only the
 * fields under test. Loaded modules are held in ModulePtr, so releaseModule runs when the test
 * leaves scope. The cases cover header fields, the boundary values that are rejected or accepted,
 * packed pattern cells, note and instrument mapping, loop normalisation, delta decoding with its
 * guard values, instrument envelopes, and images cut short at every byte.
 */
#include <gtest/gtest.h>

#include "player/module.h"
#include "tests/player/player_harness.h"

namespace {

XmSample plainSample(std::vector<int32_t> pcm) {
  XmSample s;
  s.pcm = std::move(pcm);
  return s;
}

// Two channels, one four-row pattern, one instrument with one short sample.
XmSong baseSong() {
  XmSong song;
  song.channels = 2;
  song.orders = {0};
  XmPattern p;
  p.rows = 4;
  // xmCell takes the pattern, the channel count, the row and the channel. This puts note 49,
  // instrument 1 and volume 0x40 on row 0 of channel 0, which ReadsTheHeader finds again as cell
  // 0.
  xmCell(p, 2, 0, 0) = XmCell{49, 1, 0x40, 0, 0};
  song.patterns = {p};
  XmInstrument ins;
  ins.samples = {plainSample({1, 2, 3, 4, 5, 6, 7, 8})};
  song.instruments = {ins};
  return song;
}

// Lets unique_ptr hand each loaded module back through releaseModule, so a failing ASSERT still
// frees it.
struct ModuleDeleter {
  void operator()(Module* m) const { releaseModule(m); }
};
using ModulePtr = std::unique_ptr<Module, ModuleDeleter>;

// A null result from loadSong gives an empty ModulePtr, which the ASSERT_TRUE checks catch before
// any field is read.
ModulePtr load(const XmSong& song) { return ModulePtr(loadSong(song)); }

TEST(Loader, ReadsTheHeader) {
  XmSong song = baseSong();
  // Three order entries give songLength 3. The restart position 2 lies inside that length and is
  // kept, unlike the restart at the song length in OrderEntriesAlwaysNameAPattern.
  song.orders = {0, 0, 0};
  song.restartPosition = 2;
  song.flags = 0;
  song.speed = 16;
  song.bpm = 126;
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->songLength, 3);
  EXPECT_EQ(m->restartPosition, 2);
  EXPECT_EQ(m->channelCount, 2);
  EXPECT_EQ(m->instrumentCount, 1);
  EXPECT_EQ(m->flags, 0);
  EXPECT_EQ(m->defaultSpeed, 16);
  EXPECT_EQ(m->defaultBpm, 126);
  // This test sets no global volume; 64 is what the loader yields for the song built here.
  EXPECT_EQ(m->initialGlobalVolume, 64);
  EXPECT_EQ(m->patternCount, 1);
  EXPECT_EQ(m->usedPatternCount, 1);
  EXPECT_EQ(m->patterns[0].rows, 4);
  const PatternCell& c = m->patterns[0].cells[0];
  EXPECT_EQ(c.note, 49);
  EXPECT_EQ(c.instrument, 1);
  EXPECT_EQ(c.volume, 0x40);
  EXPECT_EQ(m->tick, 0);
  EXPECT_EQ(m->samplesPerTick, 0);  // unplayed
}

TEST(Loader, ALongerHeaderMovesThePatterns) {
  XmSong song = baseSong();
  // A 300-byte header shifts everything after it. Finding note 49 in the first cell shows that the
  // loader steps over the stored header size.
  song.headerSize = 300;
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->patterns[0].cells[0].note, 49);
}

TEST(Loader, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    void (*change)(XmSong&);
  };
  // Each case changes one field of an otherwise valid song, and every one must make loadSong
  // return nullptr. The limits just inside these bounds are checked after the loop.
  const Case cases[] = {
      {"one letter of the signature in another case", [](XmSong& s) { s.signature = "Extended module: "; }},
      {"no signature", [](XmSong& s) { s.signature = "Not a module at all"; }},
      {"33 channels", [](XmSong& s) { s.channels = 33; }},
      {"no channels", [](XmSong& s) { s.channels = 0; }},
      {"song length 0", [](XmSong& s) { s.songLengthField = 0; }},
      {"song length 257", [](XmSong& s) { s.songLengthField = 257; }},
      {"pattern of 0 rows", [](XmSong& s) { s.patterns[0].rows = 0; }},
      {"pattern of 257 rows", [](XmSong& s) { s.patterns[0].rows = 257; }},
      {"257 patterns", [](XmSong& s) { s.patternCountField = 257; }},
      {"instrument with 17 samples", [](XmSong& s) {
         // Seventeen sample entries is one more than the sixteen that the limits check accepts.
         s.instruments[0].samples.resize(17);
       }},
      {"sample count field 17", [](XmSong& s) { s.instruments[0].sampleCountField = 17; }},
      {"BPM 0", [](XmSong& s) { s.bpm = 0; }},
      {"BPM above the signed range", [](XmSong& s) { s.bpm = 40000; }},
  };
  for (const Case& c : cases) {
    XmSong song = baseSong();
    c.change(song);
    // Only the null result is checked; the streamed text names the case that failed.
    EXPECT_EQ(loadSong(song), nullptr) << c.what;
  }
  // These are the largest accepted values: 32 channels, 256 rows, 256 order entries and 16
  // samples, each one below a rejected case above.
  XmSong limits = baseSong();
  limits.channels = 32;
  limits.patterns[0].rows = 256;
  limits.orders.assign(256, 0);
  limits.instruments[0].samples.resize(16);
  ModulePtr m = load(limits);
  ASSERT_TRUE(m) << "the limits themselves are accepted";
  EXPECT_EQ(m->songLength, 256);
  EXPECT_EQ(m->instruments[0].sampleCount, 16);
}

TEST(Loader, UnpacksMaskBytesAndPlainCells) {
  XmSong song = baseSong();
  // Five channels and one row make five cells, one for each packed form in the bytes below.
  song.channels = 5;
  song.patterns[0].rows = 1;
  // A first byte with 0x80 set is a mask whose bits 0x01, 0x02, 0x04, 0x08 and 0x10 say which of
  // note, instrument, volume, effect and parameter follow; any other first byte starts a plain
  // five-byte cell. So 0x8A (0x80|0x08|0x02) brings instrument 5 and effect 0x0C, and 0x91
  // (0x80|0x10|0x01) brings note 200 and parameter 0x33.
  song.patterns[0].rawData = std::vector<uint8_t>{
      0x80,                          // empty cell, one byte
      0x00, 2, 0x20, 0x0F, 0x06,     // plain cell with note 0
      0x8A, 5, 0x0C,                 // mask: instrument and effect
      97, 129, 0x40, 0, 0,           // plain key-off, instrument out of range
      0x91, 200, 0x33,               // mask: note 200 and parameter
  };
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  const PatternCell* c = m->patterns[0].cells;
  // Compares the five cell fields one by one. b is taken by value so that a brace list can be
  // passed as the expected cell.
  auto same = [](const PatternCell& a, PatternCell b) {
    return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.effect == b.effect &&
           a.parameter == b.parameter;
  };
  EXPECT_TRUE(same(c[0], {0, 0, 0, 0, 0}));
  EXPECT_TRUE(same(c[1], {0, 2, 0x20, 0x0F, 0x06}));
  EXPECT_TRUE(same(c[2], {0, 5, 0, 0x0C, 0}));
  // Stored note 97 becomes keyOffNote, and instrument 129, past 128, becomes 0.
  EXPECT_TRUE(same(c[3], {keyOffNote, 0, 0x40, 0, 0}));
  // Note 200 is out of range and reads as 0, while the parameter beside it is kept.
  EXPECT_TRUE(same(c[4], {0, 0, 0, 0, 0x33}));
}

TEST(Loader, MapsNotesAndInstrumentNumbers) {
  struct Case {
    uint8_t storedNote, storedInstrument, note, instrument;
  };
  // Notes 1 to 96 and instruments 1 to 128 pass through unchanged. Stored notes 97 and 255 become
  // keyOffNote, and other out-of-range notes such as 98, 127 and 254 become 0. Instruments above
  // 128 become 0 whatever the note is.
  const Case cases[] = {
      {1, 1, 1, 1},     {96, 128, 96, 128}, {97, 129, keyOffNote, 0}, {98, 200, 0, 0},
      {127, 255, 0, 0}, {254, 2, 0, 2},     {255, 3, keyOffNote, 3},
  };
  XmSong song = baseSong();
  song.channels = 1;
  // There is one row per case, so row r of the single channel holds case r.
  song.patterns[0].rows = std::size(cases);
  // Drops the cell set by baseSong, so that only the cells written below are stored.
  song.patterns[0].cells.clear();
  for (size_t r = 0; r < std::size(cases); ++r) {
    XmCell& cell = xmCell(song.patterns[0], 1, static_cast<int>(r), 0);
    cell.note = cases[r].storedNote;
    cell.instrument = cases[r].storedInstrument;
    cell.effect = 1;  // keeps the writer from packing a plain cell with a high note byte
  }
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  for (size_t r = 0; r < std::size(cases); ++r) {
    EXPECT_EQ(m->patterns[0].cells[r].note, cases[r].note) << "stored note " << int(cases[r].storedNote);
    EXPECT_EQ(m->patterns[0].cells[r].instrument, cases[r].instrument);
  }
}

TEST(Loader, PackedSizeZeroLeavesThePatternEmpty) {
  XmSong song = baseSong();
  XmPattern empty;
  empty.rows = 64;
  // An empty packed block stands for a pattern whose cells are all empty.
  empty.rawData = std::vector<uint8_t>{};
  XmPattern second;
  second.rows = 2;
  xmCell(second, 2, 1, 1).note = 60;
  song.patterns = {empty, second};
  song.orders = {0, 1};
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->patterns[0].rows, 64);
  // 64 rows of 2 channels make 128 cells, none with a note.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(m->patterns[0].cells[i].note, 0);
  EXPECT_EQ(m->patterns[1].rows, 2);
  // Row 1, channel 1 of a two-channel pattern is cell 3. Reading it shows that the pattern after
  // the empty one still lines up.
  EXPECT_EQ(m->patterns[1].cells[3].note, 60);
}

TEST(Loader, CreatesPatternsTheOrderTableNamesButTheFileLacks) {
  XmSong song = baseSong();
  // The order table names pattern 5 while the file holds only pattern 0.
  song.orders = {0, 5, 2};
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  // Both counts run to the highest pattern named plus one, 5 + 1 = 6. Each created pattern has 64
  // rows of empty cells, and cell 64 * 2 - 1 is the last of them.
  EXPECT_EQ(m->usedPatternCount, 6);
  EXPECT_EQ(m->patternCount, 6);
  for (int p = 1; p < 6; ++p) {
    EXPECT_EQ(m->patterns[p].rows, 64);
    ASSERT_NE(m->patterns[p].cells, nullptr);
    EXPECT_EQ(m->patterns[p].cells[64 * 2 - 1].note, 0);
  }
}

TEST(Loader, OrderEntriesAlwaysNameAPattern) {
  XmSong song = baseSong();
  song.orders = {0, 0};
  song.orders.resize(256, 0);
  song.orders[2] = 7;  // past the song length: never played
  song.orders[255] = 1;
  song.songLengthField = 2;
  song.restartPosition = 2;  // at the song length
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  // Entries past the song length (7 at index 2, 1 at index 255) are set to 0 instead of creating
  // patterns, so the count stays 1.
  EXPECT_EQ(m->patternCount, 1);
  EXPECT_EQ(m->orderTable[2], 0);
  EXPECT_EQ(m->orderTable[255], 0);
  // A restart position that is not below the song length falls back to 0.
  EXPECT_EQ(m->restartPosition, 0);
}

TEST(Loader, NormalisesLoops) {
  struct Case {
    const char* what;
    uint8_t type;
    bool sixteen;
    uint32_t length, loopStart, loopLength;  // as stored, in values
    uint8_t mode;
    uint32_t wantStart, wantLength;
  };
  // No loop, or a forward loop of length 0, gives loopNone with a loop spanning the whole sample,
  // and type 3 counts as ping-pong. A loop running past the end is cut to it: start 15 and length
  // 10 on 20 values gives length 20 - 15 = 5. A loop starting past the end is dropped.
  const Case cases[] = {
      {"no loop", 0, false, 20, 5, 5, loopNone, 0, 20},
      {"forward", 1, false, 20, 5, 10, loopForward, 5, 10},
      {"forward of length 0", 1, false, 20, 5, 0, loopNone, 0, 20},
      {"type 3 is ping-pong", 3, false, 20, 4, 6, loopPingPong, 4, 6},
      {"ping-pong", 2, false, 20, 0, 20, loopPingPong, 0, 20},
      {"loop past the end is cut", 1, false, 20, 15, 10, loopForward, 15, 5},
      {"loop starting past the end", 1, false, 20, 30, 10, loopNone, 0, 20},
      {"16-bit halves bytes to values", 1, true, 20, 6, 8, loopForward, 6, 8},
      {"8-bit without data", 1, false, 0, 0, 0, loopNone, 0, 0},
  };
  for (const Case& c : cases) {
    XmSong song = baseSong();
    XmSample s;
    s.pcm.assign(c.length, 0);
    s.sixteenBit = c.sixteen;
    s.loopType = c.type;
    s.loopStart = c.loopStart;
    s.loopLength = c.loopLength;
    song.instruments[0].samples = {s};
    ModulePtr m = load(song);
    ASSERT_TRUE(m) << c.what;
    const Sample* loaded = m->instruments[0].samples[0];
    EXPECT_EQ(loaded->length, c.length) << c.what;
    EXPECT_EQ(loaded->loopMode, c.mode) << c.what;
    EXPECT_EQ(loaded->loopStart, c.wantStart) << c.what;
    EXPECT_EQ(loaded->loopLength, c.wantLength) << c.what;
    // Every loaded sample holds 16-bit values, whatever its stored width.
    EXPECT_EQ(loaded->bits, 16) << c.what;
  }
}

TEST(Loader, DecodesDeltasAndSetsTheLoopGuard) {
  XmSong song = baseSong();
  XmSample eight = plainSample({});
  eight.rawData = std::vector<uint8_t>{1, 1, 0xFE, 0x7F, 0x02};  // deltas 1, 1, -2, 127, 2
  // The five raw bytes are declared as the sample's whole length.
  eight.lengthBytes = 5;
  XmSample forward = plainSample({10, 20, 30, 40, 50, 60});
  forward.loopType = 1;
  forward.loopStart = 2;
  forward.loopLength = 3;
  XmSample pingPong = forward;
  pingPong.loopType = 2;
  XmSample sixteen;
  sixteen.sixteenBit = true;
  sixteen.pcm = {1000, -1000, 32767, -32768};
  song.instruments[0].samples = {eight, forward, pingPong, sixteen};
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  const Sample* const* s = m->instruments[0].samples;
  // 8-bit deltas wrap at 8 bits before they are scaled: 129 wraps to -127.
  const int16_t eightWant[] = {256, 512, 0, 127 * 256, -127 * 256};
  // The running sums are 1, 2, 0, 127 and 129, which wraps to -127; each is then multiplied by
  // 256.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s[0]->data[i], eightWant[i]) << i;
  // One zero value follows the data and one precedes it, so reads one value past either end find
  // 0.
  EXPECT_EQ(s[0]->data[5], 0);
  EXPECT_EQ(s[0]->data[-1], 0);  // the zero value before the data
  // With a forward loop over 2..5, the value at the loop end repeats the loop start. With a
  // ping-pong loop it repeats the value just before the end, the same layout TestSample builds in
  // the mixer tests.
  EXPECT_EQ(s[1]->data[2 + 3], s[1]->data[2]) << "forward guard";
  EXPECT_EQ(s[2]->data[2 + 3], s[2]->data[2 + 3 - 1]) << "ping-pong guard";
  const int16_t sixteenWant[] = {1000, -1000, 32767, -32768};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[3]->data[i], sixteenWant[i]) << i;
  // A 16-bit sample is followed by at least eight zero values, indexes 4 to 11 here.
  for (int i = 4; i < 12; ++i) EXPECT_EQ(s[3]->data[i], 0) << "spare value " << i;
}

TEST(Loader, ReadsInstrumentsAndClampsEnvelopes) {
  XmSong song = baseSong();
  XmInstrument& ins = song.instruments[0];
  // Map entries are kept as stored, including 20, which is past the sixteen sample slots.
  ins.noteSampleMap = {0, 0, 3, 20};
  ins.volumeEnvelope.points = {{0, 64}, {10, 100}, {5, 0}, {20, 32}};
  ins.volumeEnvelope.pointCount = 15;
  ins.volumeEnvelope.loopStart = 40;
  ins.volumeEnvelope.sustain = 2;
  ins.volumeEnvelope.flags = 7;
  ins.panningEnvelope.points = {{0, 32}};
  ins.panningEnvelope.flags = 1;
  ins.fadeout = 0x9000;
  ins.vibratoType = 2;
  ins.vibratoSweep = 3;
  ins.vibratoDepth = 4;
  ins.vibratoRate = 5;
  XmInstrument copy = ins;
  song.instruments.push_back(XmInstrument{});  // no samples
  song.instruments.push_back(copy);
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  const Instrument& a = m->instruments[0];
  EXPECT_EQ(a.noteSampleMap[2], 3);
  EXPECT_EQ(a.noteSampleMap[3], 20);
  // 15 points are clamped to 12, and the loop start 40 is clamped to 11, the last point index.
  // Sustain 2 is in range and kept.
  EXPECT_EQ(a.volumePointCount, 12);
  EXPECT_EQ(a.volumeLoopStart, 11);
  EXPECT_EQ(a.volumeSustain, 2);
  EXPECT_EQ(a.volumeEnvelopeFlags, 7);
  EXPECT_EQ(a.volumeEnvelope[1].y, 64);   // above the range
  EXPECT_EQ(a.volumeEnvelope[2].x, 10);   // ticks never run backwards
  EXPECT_EQ(a.volumeEnvelope[3].x, 20);
  EXPECT_EQ(a.panningPointCount, 1);
  EXPECT_EQ(a.panningEnvelopeFlags, 0);  // one point is no envelope
  EXPECT_EQ(a.fadeout, 0x2000);          // doubled in 16 bits
  EXPECT_EQ(a.vibratoType, 2);
  EXPECT_EQ(a.vibratoSweep, 3);
  EXPECT_EQ(a.vibratoDepth, 4);
  EXPECT_EQ(a.vibratoRate, 5);
  EXPECT_EQ(a.sampleCount, 1);
  // Sample slots past sampleCount point at the shared emptySample, never at null.
  for (int j = 1; j < 16; ++j) EXPECT_EQ(a.samples[j], &emptySample);
  const Instrument& b = m->instruments[1];
  EXPECT_EQ(b.sampleCount, 0);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(b.samples[j], &emptySample);
  EXPECT_EQ(m->instruments[2].samples[0]->length, 8u) << "the instrument after an empty one";
}

TEST(Loader, KeepsAtMost128Instruments) {
  XmSong song = baseSong();
  // With 130 instruments the file still loads, but only the first 128 are kept.
  song.instruments.resize(130, song.instruments[0]);
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->instrumentCount, 128);
}

TEST(Loader, CutsSamplesToTheDataTheFileHolds) {
  XmSong song = baseSong();
  XmSample s = plainSample(std::vector<int32_t>(100, 3));
  s.loopType = 1;
  s.loopStart = 50;
  s.loopLength = 40;
  s.lengthBytes = 0xFFFFFFF0u;  // a damaged header claiming 4 GB
  song.instruments[0].samples = {s};
  ModulePtr m = load(song);
  ASSERT_TRUE(m);
  const Sample* loaded = m->instruments[0].samples[0];
  // The length comes from the 100 values actually present, and the loop, which lies inside them,
  // stays as stored.
  EXPECT_EQ(loaded->length, 100u);
  EXPECT_EQ(loaded->loopStart, 50u);
  EXPECT_EQ(loaded->loopLength, 40u);

  std::vector<uint8_t> image = writeXm(baseSong());
  image.resize(image.size() - 3);  // the last 3 of 8 sample bytes are missing
  ModulePtr cut(loadImage(image));
  ASSERT_TRUE(cut);
  // Five of the eight values remain. With no loop, the loop length follows the length.
  EXPECT_EQ(cut->instruments[0].samples[0]->length, 5u);
  EXPECT_EQ(cut->instruments[0].samples[0]->loopLength, 5u);
}

TEST(Loader, EveryTruncationLoadsOrIsRejectedCleanly) {
  XmSong song = baseSong();
  song.instruments[0].volumeEnvelope.points = {{0, 64}, {4, 0}};
  song.instruments[0].volumeEnvelope.flags = 1;
  song.instruments.push_back(song.instruments[0]);
  std::vector<uint8_t> image = writeXm(song);
  int loaded = 0;
  // Every prefix, from zero bytes to the whole image, is loaded. Each must give either nullptr or
  // a module whose first pattern has at least one row.
  for (size_t size = 0; size <= image.size(); ++size) {
    std::vector<uint8_t> prefix(image.begin(), image.begin() + static_cast<long>(size));
    Module* m = loadImage(prefix);
    if (m) {
      ++loaded;
      EXPECT_GE(m->patterns[0].rows, 1);
    }
    releaseModule(m);
  }
  // Guards against the loader rejecting every prefix.
  EXPECT_GT(loaded, 0);
}

}  // namespace
