/*
 * Exercises the tick engine and the mixers that follow it. processTick advances tick, row and
 * order, applies the pattern's notes and effects to the channels in the global modulePlayer, and
 * passes them on to the voices, which mixVoices, renderFrames and mixVoiceTable then render. A
 * song is built as an XmSong, loaded through loadSong and reset by start(), after which each tick
 * must run before its frames are mixed. trace() prints a line of channel and voice state for each
 * tick, so most effect tests compare whole tick sequences as text. The mixing-width limit is
 * global too, and the width tests set it and then turn wide mixing back on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/engine.h"
#include "player/loader.h"
#include "player/module_player.h"
#include "tests/player/player_harness.h"
#include "tests/player/reference_mixer.h"

namespace {

// Lets a unique_ptr free a loaded module through releaseModule.
struct ModuleDeleter {
  void operator()(Module* m) const { releaseModule(m); }
};
using ModulePtr = std::unique_ptr<Module, ModuleDeleter>;

// A 200-frame sawtooth in steps of 10 from −100 to 90, repeating every 20 frames. The whole sample
// is a forward loop, so notes sound for as long as they are held.
XmSample loopedSample(uint8_t volume = 48) {
  XmSample s;
  for (int i = 0; i < 200; ++i) s.pcm.push_back((i % 20) * 10 - 100);
  s.loopType = 1;
  s.loopStart = 0;
  s.loopLength = 200;
  s.volume = volume;
  s.panning = 128;
  return s;
}

// One channel, one pattern, instrument 1 a looped sample, instrument 2 the same with a
// sustained volume envelope and a fadeout.
XmSong oneChannel(int rows, int speed, bool linear = true) {
  XmSong song;
  song.channels = 1;
  song.speed = static_cast<uint16_t>(speed);
  song.bpm = 125;
  // Flag 1 selects linear periods. There, note n has period 7680 − 64 × (n − 1), so note 49 is
  // 4608, 53 is 4352 and 61 is 3840.
  song.flags = linear ? 1 : 0;
  XmPattern p;
  p.rows = static_cast<uint16_t>(rows);
  song.patterns = {p};
  XmInstrument plain;
  plain.samples = {loopedSample()};
  XmInstrument enveloped = plain;
  // The level falls from 64 to the sustain point, level 32 at tick 2, and only after key-off goes
  // on to 0 at tick 4.
  enveloped.volumeEnvelope.points = {{0, 64}, {2, 32}, {4, 0}};
  enveloped.volumeEnvelope.flags = envelopeOn | envelopeSustain;
  enveloped.volumeEnvelope.sustain = 1;
  enveloped.fadeout = 4096;  // 8192 per tick once doubled
  song.instruments = {plain, enveloped};
  return song;
}

// Shortcut to a cell of the song's first pattern.
XmCell& cell(XmSong& song, int row, int channel = 0) { return xmCell(song.patterns[0], song.channels, row, channel); }

// One line per tick: position, then the channel's period, volume, panning, envelope level and
// fadeout, then its voice's number, volume and whether it restarted this tick.
std::vector<std::string> trace(Module* song, int ticks, int channel = 0) {
  std::vector<std::string> lines;
  for (int t = 0; t < ticks; ++t) {
    // At tick 0 a pending jump (nextOrder or nextRow not negative) has not been taken yet, but the
    // tick about to run plays at that target, so the label uses it.
    int order = song->nextOrder >= 0 && song->tick == 0 ? song->nextOrder : song->order;
    int row = song->nextRow >= 0 && song->tick == 0 ? song->nextRow : song->row;
    int tick = song->tick;
    processTick(song);
    const Channel& c = modulePlayer.channels[channel];
    char line[200];
    // The period printed includes periodDelta, the sum the frequency is computed from. "start"
    // marks a voice that has a sample and still sits at position 0 with no fraction, a note begun
    // this tick.
    std::snprintf(line, sizeof line, "o%d r%d t%d per=%d vol=%d pan=%d env=%d fade=%d v%d vv=%d%s", order, row, tick,
                  c.period + c.periodDelta, c.volume, c.panning, c.volumeEnvelope.level, c.fadeoutLevel,
                  c.voice->index, c.voice->volume, (c.voice->position == 0 && c.voice->positionFraction == 0 && c.voice->sample) ? " start" : "");
    lines.push_back(line);
    float scratch[8];
    mixVoices(4, scratch);  // moves the voices on, so a start shows as position 0 after the next tick
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Loads the song and resets playback. A failed load is reported and returns an empty pointer.
ModulePtr start(const XmSong& song) {
  ModulePtr m(loadSong(song));
  EXPECT_TRUE(m);
  if (m) resetPlayback(m.get());
  return m;
}

// Each BPM must give a fixed frame count per tick (125 gives 882, 255 gives 432), and setBpm must
// store the BPM itself.
TEST(Engine, SetBpmFramesPerTick) {
  struct Case {
    int32_t bpm, frames;
  };
  const Case cases[] = {{125, 882}, {126, 874}, {49, 2249}, {63, 1749}, {98, 1124}, {32, 3445}, {255, 432}, {1, 110249}};
  Module song{};
  for (const Case& c : cases) {
    setBpm(&song, c.bpm);
    EXPECT_EQ(song.samplesPerTick, c.frames) << c.bpm;
    EXPECT_EQ(song.bpm, c.bpm);
  }
}

// Note 48 with finetune 0 is 1712. Twelve notes up halve it to 856 and twelve down double it to
// 3424. Finetune runs from −128 to 127 and shifts the period within a note's step: 127 gives 1616,
// −128 gives 1813.
TEST(Engine, AmigaPeriods) {
  struct Case {
    int32_t note, finetune, period;
  };
  const Case cases[] = {{48, 0, 1712},   {60, 0, 856},   {36, 0, 3424}, {48, 127, 1616}, {48, -128, 1813},
                        {0, -5, 27452},  {0, 0, 27392},  {95, 0, 113},  {95, -64, 116},  {119, 16, 28}};
  for (const Case& c : cases) EXPECT_EQ(amigaPeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
}

// The tick field after processTick names the next tick to run, while row and order change on the
// first tick of a row. Order 1 has three rows, and after its last row playback goes back to the
// restart position, order 1, not to order 0.
TEST(Engine, RowsOrdersAndRestart) {
  XmSong song = oneChannel(2, 2);
  song.patterns.push_back(song.patterns[0]);
  song.patterns[1].rows = 3;
  song.orders = {0, 1};
  song.restartPosition = 1;
  ModulePtr m = start(song);
  std::vector<std::string> positions;
  for (int t = 0; t < 16; ++t) {
    processTick(m.get());
    positions.push_back(std::to_string(m->order) + "." + std::to_string(m->row) + "." + std::to_string(m->tick));
  }
  EXPECT_EQ(positions, (std::vector<std::string>{"0.0.1", "0.0.0", "0.1.1", "0.1.0", "1.0.1", "1.0.0", "1.1.1",
                                                  "1.1.0", "1.2.1", "1.2.0", "1.0.1", "1.0.0", "1.1.1", "1.1.0",
                                                  "1.2.1", "1.2.0"}));
}

// F00 on row 1 sets speed 0. From then on every tick begins a new row and the tick counter stays
// at 0.
TEST(Engine, SpeedZeroMakesEveryTickARow) {
  XmSong song = oneChannel(8, 4);
  cell(song, 1).effect = 15;  // F00
  ModulePtr m = start(song);
  std::vector<int> rows;
  for (int t = 0; t < 8; ++t) {
    processTick(m.get());
    rows.push_back(m->row);
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(m->speed, 0);
  EXPECT_EQ(m->tick, 0);
}

// F with parameter 31 sets the speed and with 32 sets the BPM, so 31 and 32 sit either side of the
// threshold. BPM 32 gives 3445 frames a tick.
TEST(Engine, SetSpeedAndBpm) {
  XmSong song = oneChannel(4, 6);
  cell(song, 0).effect = 15;
  cell(song, 0).parameter = 31;
  cell(song, 1).effect = 15;
  cell(song, 1).parameter = 32;
  ModulePtr m = start(song);
  processTick(m.get());
  EXPECT_EQ(m->speed, 31);
  EXPECT_EQ(m->samplesPerTick, 882);
  for (int t = 0; t < 31; ++t) processTick(m.get());
  EXPECT_EQ(m->bpm, 32);
  EXPECT_EQ(m->samplesPerTick, 3445);
  EXPECT_EQ(m->speed, 31);
}

TEST(Engine, ToneSlideKeepsTheNoteAndMovesThePeriod) {
  XmSong song = oneChannel(4, 4);
  cell(song, 0) = {49, 1, 0x30, 0, 0};  // period 4608, volume 32
  cell(song, 1) = {53, 0, 0, 3, 4};     // toward 4352 by 16 a tick
  cell(song, 2) = {0, 0, 0, 3, 0};      // parameter 0 keeps the speed
  cell(song, 3) = {49, 2, 0, 3, 0};     // new target; the instrument number resets the old sample's volume
  song.instruments[1].samples[0].volume = 20;  // and does not change the instrument
  ModulePtr m = start(song);
  // The voice never restarts after row 0: a tone slide changes only the period. Row 3 slides back
  // up from 4512 toward its new target 4608, and volume-column 0x30 gives volume 32.
  EXPECT_EQ(joined(trace(m.get(), 16)),
            "o0 r0 t0 per=4608 vol=32 pan=128 env=64 fade=65536 v0 vv=63 start\n"
            "o0 r0 t1 per=4608 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r0 t2 per=4608 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r0 t3 per=4608 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r1 t0 per=4608 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r1 t1 per=4592 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r1 t2 per=4576 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r1 t3 per=4560 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r2 t0 per=4560 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r2 t1 per=4544 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r2 t2 per=4528 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r2 t3 per=4512 vol=32 pan=128 env=64 fade=65536 v0 vv=63\n"
            "o0 r3 t0 per=4512 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r3 t1 per=4528 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r3 t2 per=4544 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r3 t3 per=4560 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n");
}

TEST(Engine, ToneSlideWithVolumeSlide) {
  XmSong song = oneChannel(3, 3);
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {61, 0, 0, 5, 0x20};  // up by 2 a tick; the slide stops at the target 3840
  cell(song, 2) = {0, 0, 0, 5, 0};      // memory: up again
  cell(song, 3) = {49, 0, 0x3A, 5, 0x32};  // both nibbles: only the high one counts, +3; back up to 4608
  cell(song, 4) = {0, 0, 0, 5, 0x07};     // low nibble alone: down by 7
  song.patterns[0].rows = 5;
  song.instruments[0].samples[0].volume = 56;
  ModulePtr m = start(song);
  // Set after loading so the slide speeds in the cells (0x20, then memory) drive only the volume
  // slide, while the tone slide reaches its target in one tick.
  modulePlayer.channels[0].portamentoSpeed = 200;  // 800 a tick: both slides stop at their target
  // Row 3's volume column 0x3A sets 42 on tick 0. The +3 slide then gives 45 and 48 while the
  // period jumps back to 4608.
  EXPECT_EQ(joined(trace(m.get(), 15)),
            "o0 r0 t0 per=4608 vol=56 pan=128 env=64 fade=65536 v0 vv=111 start\n"
            "o0 r0 t1 per=4608 vol=56 pan=128 env=64 fade=65536 v0 vv=111\n"
            "o0 r0 t2 per=4608 vol=56 pan=128 env=64 fade=65536 v0 vv=111\n"
            "o0 r1 t0 per=4608 vol=56 pan=128 env=64 fade=65536 v0 vv=111\n"
            "o0 r1 t1 per=3840 vol=58 pan=128 env=64 fade=65536 v0 vv=115\n"
            "o0 r1 t2 per=3840 vol=60 pan=128 env=64 fade=65536 v0 vv=119\n"
            "o0 r2 t0 per=3840 vol=60 pan=128 env=64 fade=65536 v0 vv=119\n"
            "o0 r2 t1 per=3840 vol=62 pan=128 env=64 fade=65536 v0 vv=123\n"
            "o0 r2 t2 per=3840 vol=64 pan=128 env=64 fade=65536 v0 vv=127\n"
            "o0 r3 t0 per=3840 vol=42 pan=128 env=64 fade=65536 v0 vv=83\n"
            "o0 r3 t1 per=4608 vol=45 pan=128 env=64 fade=65536 v0 vv=89\n"
            "o0 r3 t2 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r4 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r4 t1 per=4608 vol=41 pan=128 env=64 fade=65536 v0 vv=81\n"
            "o0 r4 t2 per=4608 vol=34 pan=128 env=64 fade=65536 v0 vv=67\n");
}

TEST(Engine, NoteDelay) {
  XmSong song = oneChannel(4, 4);
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {61, 1, 0x20, 14, 0xD2};  // starts on tick 2 with volume 16
  cell(song, 2) = {53, 1, 0, 14, 0xD0};     // ED0 never starts
  cell(song, 3) = {53, 1, 0, 14, 0xD7};     // beyond the speed never starts
  ModulePtr m = start(song);
  std::vector<std::string> lines = trace(m.get(), 16);
  // Row 1 waits on ticks 0 and 1 with the old note. On tick 2 the new note starts on voice 32 with
  // volume 16 from column 0x20.
  EXPECT_EQ(joined({lines.begin() + 4, lines.begin() + 8}),
            "o0 r1 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t1 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t2 per=3840 vol=16 pan=128 env=64 fade=65536 v32 vv=31 start\n"
            "o0 r1 t3 per=3840 vol=16 pan=128 env=64 fade=65536 v32 vv=31\n");
  // Rows 2 and 3 start no note, so the delayed note from row 1 keeps sounding for the rest of the
  // run.
  for (int t = 8; t < 16; ++t) EXPECT_NE(lines[t].find("per=3840 vol=16"), std::string::npos) << lines[t];
  for (int t = 8; t < 16; ++t) EXPECT_EQ(lines[t].find("start"), std::string::npos) << lines[t];
}

TEST(Engine, NoteDelayRestoresPanningAndHoldsTheVoiceAfterItsStart) {
  XmSong song = oneChannel(3, 4);
  song.instruments[1].volumeEnvelope.points = {{0, 64}, {2, 32}, {6, 0}};  // falls to its sustain point
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {61, 2, 0xC4, 14, 0xD1};  // panning 64 and the envelope only from tick 1
  ModulePtr m = start(song);
  std::vector<std::string> lines = trace(m.get(), 8);
  // After the delayed start the envelope goes on, but no tick of the row reaches the voice again.
  EXPECT_EQ(joined({lines.begin() + 4, lines.end()}),
            "o0 r1 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t1 per=3840 vol=48 pan=64 env=64 fade=65536 v32 vv=95 start\n"
            "o0 r1 t2 per=3840 vol=48 pan=64 env=64 fade=65536 v32 vv=95\n"
            "o0 r1 t3 per=3840 vol=48 pan=64 env=48 fade=65536 v32 vv=95\n");
  EXPECT_EQ(modulePlayer.channels[0].voice->panning, 64);
  processTick(m.get());  // the next row lets the envelope through: level 32
  // Envelope level 32 with volume 48 gives a voice volume of 47.
  EXPECT_EQ(modulePlayer.channels[0].voice->volume, 47);
}

TEST(Engine, NoteDelayStillUpdatesTheFrequency) {
  XmSong song = oneChannel(2, 6);
  song.instruments[0].vibratoType = 1;
  song.instruments[0].vibratoDepth = 64;
  song.instruments[0].vibratoRate = 128;  // the square flips on every tick
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {49, 1, 0x20, 14, 0xD5};
  ModulePtr m = start(song);
  std::vector<uint64_t> steps;
  std::vector<int32_t> volumes;
  for (int t = 0; t < 12; ++t) {
    processTick(m.get());
    steps.push_back(modulePlayer.channels[0].voice->step);
    volumes.push_back(modulePlayer.channels[0].voice->volume);
  }
  // At speed 6, row 1's ticks are indices 6 to 11, and ED5 starts the note at index 11. On every
  // earlier tick of the row the step changes with the vibrato, yet the volume stays at the old
  // note's 95.
  for (int t = 6; t < 10; ++t) {  // the start on tick 11 restarts the vibrato
    EXPECT_NE(steps[t], steps[t + 1]) << t;
    EXPECT_EQ(volumes[t], 95) << "no volume change before the delayed start, tick " << t;
  }
  // Volume 16 from column 0x20 reaches the voice only with the delayed start, which moves the
  // channel to voice 32.
  EXPECT_EQ(volumes[11], 31);
  EXPECT_EQ(modulePlayer.channels[0].voice, &modulePlayer.voices[32]);
}

TEST(Engine, KeyOff) {
  XmSong song = oneChannel(6, 3);
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {97, 0, 0, 0, 0};  // no volume envelope: silent at once
  cell(song, 2) = {49, 2, 0, 0, 0};  // envelope held at its sustain point
  cell(song, 3) = {0, 0, 0, 20, 2};  // K02: on tick 0 all the same; leaves the sustain and fades
  ModulePtr m = start(song);
  // Instrument 1 has no envelope, so key-off drops the level to 0 at once. Instrument 2 holds at
  // its sustain level 32 until K02. From there the envelope falls 16 a tick and the fadeout falls
  // 8192 a tick, from 65536 to 0 in eight ticks.
  EXPECT_EQ(joined(trace(m.get(), 18)),
            "o0 r0 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95 start\n"
            "o0 r0 t1 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r0 t2 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t0 per=4608 vol=48 pan=128 env=0 fade=65536 v0 vv=0\n"
            "o0 r1 t1 per=4608 vol=48 pan=128 env=0 fade=65536 v0 vv=0\n"
            "o0 r1 t2 per=4608 vol=48 pan=128 env=0 fade=65536 v0 vv=0\n"
            "o0 r2 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v32 vv=95 start\n"
            "o0 r2 t1 per=4608 vol=48 pan=128 env=48 fade=65536 v32 vv=71\n"
            "o0 r2 t2 per=4608 vol=48 pan=128 env=32 fade=65536 v32 vv=47\n"
            "o0 r3 t0 per=4608 vol=48 pan=128 env=32 fade=57344 v32 vv=41\n"
            "o0 r3 t1 per=4608 vol=48 pan=128 env=16 fade=49152 v32 vv=17\n"
            "o0 r3 t2 per=4608 vol=48 pan=128 env=0 fade=40960 v32 vv=0\n"
            "o0 r4 t0 per=4608 vol=48 pan=128 env=0 fade=32768 v32 vv=0\n"
            "o0 r4 t1 per=4608 vol=48 pan=128 env=0 fade=24576 v32 vv=0\n"
            "o0 r4 t2 per=4608 vol=48 pan=128 env=0 fade=16384 v32 vv=0\n"
            "o0 r5 t0 per=4608 vol=48 pan=128 env=0 fade=8192 v32 vv=0\n"
            "o0 r5 t1 per=4608 vol=48 pan=128 env=0 fade=0 v32 vv=0\n"
            "o0 r5 t2 per=4608 vol=48 pan=128 env=0 fade=0 v32 vv=0\n");
}

// The panning envelope is 32, 64, 0, 32 at ticks 0, 2, 4 and 6, with sustain on point 1 and a loop
// over points 2 to 3.
TEST(Engine, PanningEnvelopeStepsOnEveryTickWithItsOwnSustainAndLoop) {
  XmSong song = oneChannel(4, 3);
  XmInstrument panned = song.instruments[0];
  panned.panningEnvelope.points = {{0, 32}, {2, 64}, {4, 0}, {6, 32}};
  panned.panningEnvelope.flags = envelopeOn | envelopeSustain | envelopeLoop;
  panned.panningEnvelope.sustain = 1;
  panned.panningEnvelope.loopStart = 2;
  panned.panningEnvelope.loopEnd = 3;
  // A flat volume envelope whose sustain and loop bytes name other points: only the panning's own count.
  panned.volumeEnvelope.points = {{0, 64}, {8, 64}};
  panned.volumeEnvelope.flags = envelopeOn;
  panned.volumeEnvelope.sustain = 2;
  panned.volumeEnvelope.loopStart = 0;
  panned.volumeEnvelope.loopEnd = 1;
  song.instruments.push_back(panned);
  cell(song, 0) = {49, 3, 0, 0, 0};
  cell(song, 2) = {0, 0, 0, 20, 0};  // key-off: the panning envelope leaves its sustain point for its loop
  ModulePtr m = start(song);
  std::vector<int32_t> levels, voicePanning;
  for (int t = 0; t < 12; ++t) {
    processTick(m.get());
    levels.push_back(modulePlayer.channels[0].panningEnvelope.level);
    voicePanning.push_back(modulePlayer.channels[0].voice->panning);
  }
  // The level holds at 64 until the key-off in row 2. It then runs 32 and 0 and after that cycles
  // 0, 16 in the loop. The voice's panning is the centre 128 moved 4 per level step away from 32
  // and clamped: 48 gives 192, 64 gives 255, 16 gives 64.
  EXPECT_EQ(levels, (std::vector<int32_t>{32, 48, 64, 64, 64, 64, 64, 32, 0, 16, 0, 16}));
  EXPECT_EQ(voicePanning, (std::vector<int32_t>{128, 192, 255, 255, 255, 255, 255, 128, 0, 64, 0, 64}));
  EXPECT_EQ(modulePlayer.channels[0].panningEnvelope.finished, 0);
}

TEST(Engine, VolumeColumn) {
  XmSong song = oneChannel(8, 3);
  cell(song, 0) = {49, 1, 0x50, 0, 0};  // volume 64
  cell(song, 1) = {0, 0, 0x62, 0, 0};   // -2 on every tick
  cell(song, 2) = {0, 0, 0x83, 0, 0};   // -3 on tick 0 only
  cell(song, 3) = {0, 0, 0x95, 0, 0};   // +5 on tick 0 only
  cell(song, 4) = {0, 0, 0x7F, 0, 0};   // +15 on every tick, capped at 64
  cell(song, 5) = {0, 0, 0xCF, 0, 0};   // panning 240
  cell(song, 6) = {0, 0, 0xD4, 0, 0};   // panning -4 on every tick
  cell(song, 7) = {0, 0, 0xE1, 0, 0};   // panning +1 on every tick
  // The channel's panning slides past both ends; only the voice's panning is clamped.
  cell(song, 8) = {0, 0, 0xEF, 0, 0};
  cell(song, 9) = {0, 0, 0xDF, 0, 0};
  cell(song, 10) = {0, 0, 0xC0, 0, 0};
  cell(song, 11) = {0, 0, 0xD5, 0, 0};
  cell(song, 12) = {0, 0, 0xE5, 0, 0};
  song.patterns[0].rows = 13;
  ModulePtr m = start(song);
  std::vector<std::string> lines = trace(m.get(), 24);
  std::vector<std::string> volumes, pannings;
  for (const std::string& l : lines) {
    // Cuts out the "vol=" and "pan=" fields of each traced line.
    volumes.push_back(l.substr(l.find("vol="), l.find(" pan") - l.find("vol=")));
    pannings.push_back(l.substr(l.find("pan="), l.find(" env") - l.find("pan=")));
  }
  // The first five rows at speed 3. Row 1 slides down 2 on each tick, 62, 60, 58. Row 2 takes 3
  // once to 55, row 3 adds 5 once to 60, and row 4 stops at 64.
  EXPECT_EQ(std::vector<std::string>(volumes.begin(), volumes.begin() + 15),
            (std::vector<std::string>{"vol=64", "vol=64", "vol=64", "vol=62", "vol=60", "vol=58", "vol=55", "vol=55",
                                      "vol=55", "vol=60", "vol=60", "vol=60", "vol=64", "vol=64", "vol=64"}));
  // Rows 5 to 7: panning set to 240, then down 4 on each tick, then up 1 on each tick.
  EXPECT_EQ(std::vector<std::string>(pannings.begin() + 15, pannings.end()),
            (std::vector<std::string>{"pan=240", "pan=240", "pan=240", "pan=236", "pan=232", "pan=228", "pan=229",
                                      "pan=230", "pan=231"}));
  std::vector<int32_t> channelPanning, voicePanning;
  for (int t = 0; t < 15; ++t) {
    processTick(m.get());
    channelPanning.push_back(modulePlayer.channels[0].panning);
    voicePanning.push_back(modulePlayer.channels[0].voice->panning);
  }
  // Rows 8 to 12, three ticks each. The channel's panning goes past 255 and below 0 (276, −15),
  // while the voice's stays clamped to 0..255.
  EXPECT_EQ(channelPanning, (std::vector<int32_t>{246, 261, 276, 261, 246, 231, 0, 0, 0, -5, -10, -15, -10, -5, 0}));
  EXPECT_EQ(voicePanning, (std::vector<int32_t>{246, 255, 255, 255, 246, 231, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Engine, VolumeColumnPortamento) {
  XmSong song = oneChannel(6, 3);
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {53, 0, 0xF1, 0, 0};  // takes the new note at once, without a new attack
  cell(song, 2) = {49, 0, 0xF2, 0, 0};
  cell(song, 3) = {53, 0, 0, 3, 1};     // 3xx sets a target it does not reach: 4352, 4 a tick
  cell(song, 4) = {0, 0, 0xF2, 0, 0};   // the column slides on to it, 128 a tick
  cell(song, 5) = {49, 0, 0xF0, 0, 0};  // F0 takes the note with an attack; the slide goes on as it was
  ModulePtr m = start(song);
  std::vector<std::string> lines = trace(m.get(), 18);
  // Rows 3 to 5: 3xx with parameter 1 moves the period only 4 a tick. The volume column then
  // slides on to the same target at 128 a tick and stops there. F0 on row 5 starts the note afresh
  // on voice 32 and slides toward the kept target 4352.
  EXPECT_EQ(joined({lines.begin() + 9, lines.end()}),
            "o0 r3 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r3 t1 per=4604 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r3 t2 per=4600 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r4 t0 per=4600 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r4 t1 per=4472 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r4 t2 per=4352 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r5 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v32 vv=95 start\n"
            "o0 r5 t1 per=4480 vol=48 pan=128 env=64 fade=65536 v32 vv=95\n"
            "o0 r5 t2 per=4352 vol=48 pan=128 env=64 fade=65536 v32 vv=95\n");
  // Rows 0 to 2: F1 and F2 put their note's period in place on tick 0 with no restart.
  lines.resize(9);
  EXPECT_EQ(joined(lines),
            "o0 r0 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95 start\n"
            "o0 r0 t1 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r0 t2 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t0 per=4352 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t1 per=4352 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r1 t2 per=4352 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r2 t0 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r2 t1 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n"
            "o0 r2 t2 per=4608 vol=48 pan=128 env=64 fade=65536 v0 vv=95\n");
}

TEST(Engine, FinePortamentoDownAndArpeggio) {
  XmSong song = oneChannel(3, 3);
  cell(song, 0) = {49, 1, 0, 14, 0x23};  // +12
  cell(song, 1) = {0, 0, 0, 14, 0x20};   // memory: +12 again
  cell(song, 2) = {0, 0, 0, 0, 0x47};    // arpeggio: 0, +4, +7 semitones
  ModulePtr m = start(song);
  std::vector<std::string> lines = trace(m.get(), 9);
  // E23 adds 12 to the period once, on tick 0 (4608 becomes 4620), and E20 repeats it from memory.
  EXPECT_NE(lines[0].find("per=4620"), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("per=4632"), std::string::npos) << lines[3];
  EXPECT_NE(lines[6].find("per=4632"), std::string::npos) << lines[6];
  EXPECT_NE(lines[7].find("per=4888"), std::string::npos) << lines[7];  // the sum seen by the frequency: 4632 + 4 x 64
  EXPECT_NE(lines[8].find("per=5080"), std::string::npos) << lines[8];
  // The three-row pattern wraps to row 0, whose note sets the period back to 4608 before E23 adds
  // 12 again.
  lines = trace(m.get(), 1);  // the next row's tick 0 has no offset left over
  EXPECT_NE(lines[0].find("o0 r0 t0 per=4620"), std::string::npos) << lines[0];

  XmSong amiga = oneChannel(1, 3, false);
  amiga.patterns[0].cells.clear();
  cell(amiga, 0) = {49, 1, 0, 0, 0x0C};  // an octave up on tick 2
  ModulePtr a = start(amiga);
  lines = trace(a.get(), 3);
  // With Amiga periods, note 49 is 1712, the value amigaPeriod gives for 48.
  EXPECT_NE(lines[0].find("per=1712"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("per=1712"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("per=856"), std::string::npos) << lines[2];  // 1712 + (856 - 1712): an octave up
}

TEST(Engine, MissingInstrumentsAndSamplesPlayNothing) {
  XmSong song = oneChannel(2, 2);
  // Every note of instrument 1 maps to sample slot 20, which this instrument does not have.
  song.instruments[0].noteSampleMap.assign(96, 20);  // no such sample slot
  cell(song, 0) = {49, 1, 0, 0, 0};
  cell(song, 1) = {49, 9, 0, 0, 0};  // no such instrument
  ModulePtr m = start(song);
  processTick(m.get());
  // A missing sample gives the channel's voice the shared emptySample. After a render, voice 0 is
  // checked to have no sample at all.
  EXPECT_EQ(modulePlayer.channels[0].voice->sample, &emptySample);
  std::vector<float> out = renderFrames(m.get(), 10);
  EXPECT_EQ(modulePlayer.voices[0].sample, nullptr);
  processTick(m.get());
  processTick(m.get());
  // Instrument number 9 is kept as index 8, and the missing instrument again plays emptySample.
  EXPECT_EQ(modulePlayer.channels[0].instrument, 8);
  EXPECT_EQ(modulePlayer.channels[0].voice->sample, &emptySample);
}

// Three channels with arpeggio, a short ping-pong loop from 37 with auto vibrato, a volume-column
// ramp and panning. One second is rendered with each mixing-width limit.
TEST(Engine, WideAndPortableMixingGiveTheSameBits) {
  XmSong song = oneChannel(8, 3, false);
  song.channels = 3;
  song.patterns[0].cells.clear();
  XmSample pingPong = loopedSample(64);
  pingPong.loopType = 2;
  pingPong.loopStart = 37;
  pingPong.loopLength = 11;
  song.instruments[1].samples = {pingPong};
  song.instruments[1].vibratoType = 0;
  song.instruments[1].vibratoDepth = 9;
  song.instruments[1].vibratoRate = 21;
  for (int row = 0; row < 8; ++row) {
    cell(song, row, 0) = {static_cast<uint8_t>(40 + row * 3), 1, 0, 0, 0x37};
    cell(song, row, 1) = {static_cast<uint8_t>(70 - row), 2, static_cast<uint8_t>(0x10 + row * 8), 0, 0};
    if (row % 2) cell(song, row, 2) = {static_cast<uint8_t>(90), 1, 0xC3, 0, 0};
  }
  // Portable, AVX2 and AVX-512 loops, as far as this processor has them.
  const int widths[] = {128, 256, 512};
  std::vector<float> rendered[3];
  for (int w = 0; w < 3; ++w) {
    // Asks for a width limit and expects back the widest loop this processor has up to that width.
    // After the render, widestMixingLoopRun must report that width as used.
    EXPECT_EQ(limitMixingWidth(widths[w]), processorMixingWidth(widths[w]));
    ModulePtr m = start(song);
    rendered[w] = renderFrames(m.get(), 44100);
    EXPECT_EQ(widestMixingLoopRun(), processorMixingWidth(widths[w])) << "width " << widths[w];
  }
  // Turns wide mixing back on after the limits set in this test.
  setWideMixing(true);
  for (int w = 1; w < 3; ++w) {
    ASSERT_EQ(rendered[0].size(), rendered[w].size());
    EXPECT_EQ(std::memcmp(rendered[0].data(), rendered[w].data(), rendered[0].size() * sizeof(float)), 0)
        << "width " << widths[w];
  }
  // Nonzero energy shows that the equal renders are not equal silence.
  double energy = 0;
  for (float f : rendered[0]) energy += static_cast<double>(f) * f;
  EXPECT_GT(energy, 0.0);
}

// Plays a song tick by tick, mixing every voice both with the mixer and with the plain reference,
// and reports the first difference in output bits or voice state ("" when there is none).
std::string compareWithReference(Module* song, int32_t frames) {
  // left counts the frames of the current tick still to be mixed. At 0 the next tick is processed
  // first, so each tick's changes reach the voices before their frames are mixed.
  int32_t left = 0;
  for (int32_t done = 0; done < frames;) {
    if (left == 0) {
      processTick(song);
      left = song->samplesPerTick;
    }
    // Chunks of at most 1000 frames, so long ticks are also compared mid-way.
    int32_t n = std::min(left, 1000);
    std::vector<float> a(2 * n, 0.0f), b(2 * n, 0.0f);
    for (Voice& v : modulePlayer.voices) {
      if (!v.sample) continue;
      // The copy gives the reference the voice's exact starting state. After mixing, the two
      // voices' whole states must match as well as their output.
      Voice copy = v;
      // a and b gather the sums of every voice in the chunk. Any difference returns at once, so
      // before each voice the two buffers hold equal values.
      mixVoiceTable(&v, 1, n, a.data());
      referenceMixVoice(&copy, n, b.data());
      if (std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0)
        return "output of voice " + std::to_string(v.index) + " at frame " + std::to_string(done);
      if (std::memcmp(&v, &copy, sizeof v) != 0)
        return "state of voice " + std::to_string(v.index) + " at frame " + std::to_string(done);
    }
    done += n;
    left -= n;
  }
  return "";
}

// Four instruments: no loop, a forward loop of 3, a ping-pong loop of 1, and a ping-pong loop from
// 57 of length 90. Each sample is padded to 150 + 7 × i frames with the value 1234, and each uses
// the auto vibrato type of its own number.
TEST(Engine, MixerMatchesThePlainAlgorithmOnWholeSongs) {
  XmSong song = oneChannel(16, 2, true);
  song.channels = 4;
  song.patterns[0].cells.clear();
  const uint8_t loopTypes[4] = {0, 1, 2, 2};
  const uint32_t loopStarts[4] = {0, 0, 0, 57};
  const uint32_t loopLengths[4] = {0, 3, 1, 90};
  song.instruments.clear();
  for (int i = 0; i < 4; ++i) {
    XmInstrument ins;
    XmSample s = loopedSample(64);
    s.pcm.resize(150 + i * 7, 1234);
    s.loopType = loopTypes[i];
    s.loopStart = loopStarts[i];
    s.loopLength = loopLengths[i];
    ins.samples = {s};
    ins.vibratoType = static_cast<uint8_t>(i);
    ins.vibratoDepth = static_cast<uint8_t>(3 + i * 5);
    ins.vibratoRate = static_cast<uint8_t>(17 * i + 5);
    song.instruments.push_back(ins);
  }
  for (int row = 0; row < 16; ++row)
    for (int c = 0; c < 4; ++c) {
      XmCell& x = cell(song, row, c);
      // A new note wherever row plus channel is a multiple of 3.
      if ((row + c) % 3 == 0) x.note = static_cast<uint8_t>(20 + (row * 7 + c * 13) % 70), x.instrument = c + 1;
      // Rows 1 mod 4 set a volume, rows 3 mod 4 slide it down by 4, and every fifth row from row 2
      // adds arpeggio 0x4C.
      x.volume = static_cast<uint8_t>(row % 4 == 1 ? 0x10 + (row * 5 + c) % 64 : row % 4 == 3 ? 0x64 : 0);
      if (row % 5 == 2) x.effect = 0, x.parameter = 0x4C;
    }
  for (int width : {512, 256, 128}) {
    EXPECT_EQ(limitMixingWidth(width), processorMixingWidth(width));
    ModulePtr m = start(song);
    EXPECT_EQ(compareWithReference(m.get(), 44100 * 3), "") << "width " << width;
    EXPECT_EQ(widestMixingLoopRun(), processorMixingWidth(width)) << "width " << width;

    // The embedded song must also match the reference, for four seconds at each width.
    installModuleFileCallbacks();
    ModulePtr embedded(loadModule());
    ASSERT_TRUE(embedded);
    resetPlayback(embedded.get());
    EXPECT_EQ(compareWithReference(embedded.get(), 44100 * 4), "") << "width " << width;
  }
  setWideMixing(true);
}

TEST(Engine, TheEmbeddedSongPlays) {
  // Whatever song is embedded: it loads, plays through its order table and is not silent, and the
  // wide and portable loops agree on it.
  const int widths[] = {128, 256, 512};
  std::vector<float> rendered[3];
  for (int w = 0; w < 3; ++w) {
    EXPECT_EQ(limitMixingWidth(widths[w]), processorMixingWidth(widths[w]));
    installModuleFileCallbacks();
    ModulePtr m(loadModule());
    ASSERT_TRUE(m);
    resetPlayback(m.get());
    rendered[w] = renderFrames(m.get(), 44100 * 4);
    EXPECT_EQ(widestMixingLoopRun(), processorMixingWidth(widths[w])) << "width " << widths[w];
  }
  setWideMixing(true);
  double energy = 0;
  for (float f : rendered[0]) energy += static_cast<double>(f) * f;
  // A mean square above 1000 per sample keeps near-silent output from passing as playing.
  EXPECT_GT(energy / rendered[0].size(), 1000.0);
  for (int w = 1; w < 3; ++w) {
    ASSERT_EQ(rendered[0].size(), rendered[w].size());
    EXPECT_EQ(std::memcmp(rendered[0].data(), rendered[w].data(), rendered[0].size() * sizeof(float)), 0)
        << "width " << widths[w];
  }
}

}  // namespace
