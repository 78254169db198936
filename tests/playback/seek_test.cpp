// Starting a song part-way: after a seek the blocks are bit for bit those of a render from the
// beginning, the queries name what an uninterrupted play names at the same heard frame, and a
// pause (stop, then play again from the heard frame) or a repeated span continues the very samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "player/audio_device_memory.h"
#include "player/engine.h"
#include "player/output.h"
#include "player/player.h"
#include "tests/playback/playback_fixtures.h"
#include "tests/player/player_harness.h"

namespace {

constexpr int32_t block = outputBlockLength;

XmInstrument loopedInstrument(uint8_t loopType, uint32_t length, uint32_t loopStart, uint32_t loopLength) {
  XmSample s;
  s.sixteenBit = true;
  for (uint32_t i = 0; i < length; ++i) s.pcm.push_back(static_cast<int32_t>(9000 * std::sin(0.37 * i) + 31 * (i % 7)));
  s.loopType = loopType;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  XmInstrument ins;
  ins.samples.push_back(s);
  return ins;
}

// Something for every piece of voice state at every moment: crossfades between a forward and a
// ping-pong loop on each row, a one-shot sample that runs out, a held note whose volume slides (a
// ramp starts on every tick) under vibrato, and a tempo whose ticks (882 frames, then 797) drift
// across the 884-frame blocks, so ramps run over block ends. Two patterns, a break, and a restart.
XmSong busySong() {
  XmSong song;
  song.bpm = 125;
  song.speed = 3;
  song.channels = 4;
  song.orders = {0, 1, 0, 1};
  song.restartPosition = 1;
  song.instruments = {loopedInstrument(1, 700, 100, 300), loopedInstrument(2, 500, 40, 77),
                      loopedInstrument(0, 2300, 0, 0)};
  for (int p = 0; p < 2; ++p) {
    XmPattern pattern;
    pattern.rows = 16;
    for (int row = 0; row < 16; ++row) {
      XmCell& lead = xmCell(pattern, song.channels, row, 0);
      lead.note = static_cast<uint8_t>(40 + (row * 7 + p * 5) % 30);
      lead.instrument = static_cast<uint8_t>(1 + (row + p) % 2);
      if (row % 3 == 0) {
        XmCell& shot = xmCell(pattern, song.channels, row, 1);
        shot.note = static_cast<uint8_t>(50 + row % 5);
        shot.instrument = 3;
      }
      XmCell& held = xmCell(pattern, song.channels, row, 2);
      if (row == 0) {
        held.note = 30;
        held.instrument = 1;
        held.volume = 0x10 + 32;
      }
      // Vibrato, else a volume slide by one, down and up by turns, so it never reaches a limit.
      held.effect = row % 4 == 3 ? 0x4 : 0xA;
      held.parameter = row % 4 == 3 ? 0x48 : (row % 2 ? 0x10 : 0x01);
    }
    XmCell& tempo = xmCell(pattern, song.channels, 5, 3);
    tempo.effect = 0xF;
    tempo.parameter = static_cast<uint8_t>(p == 0 ? 138 : 125);
    if (p == 1) {
      XmCell& cut = xmCell(pattern, song.channels, 12, 3);
      cut.effect = 0xD;  // pattern break: the second pattern ends after row 12
    }
    song.patterns.push_back(pattern);
  }
  return song;
}

// Order and row after each tick of a plain run of the engine, with the frame its tick starts on.
struct TickStart {
  uint64_t frame;
  int order, row;
};

std::vector<TickStart> tickStarts(Module* song, uint64_t untilFrame) {
  std::vector<TickStart> ticks;
  prepareOfflineOutput(song);
  for (uint64_t frame = 0; frame < untilFrame; frame += static_cast<uint64_t>(song->samplesPerTick)) {
    processTick(song);
    ticks.push_back({frame, song->order & 255, song->row & 255});
  }
  stopModule();
  return ticks;
}

// What the queries name while a frame is heard, wherever playback started: the song after the
// last tick begun before the end of the frame's block, blocks counted from the song's start.
TickStart expectedAt(const std::vector<TickStart>& ticks, uint64_t heardFrame) {
  const uint64_t blockEnd = (heardFrame / block + 1) * block;
  auto after = std::upper_bound(ticks.begin(), ticks.end(), blockEnd - 1,
                                [](uint64_t frame, const TickStart& t) { return frame < t.frame; });
  return *(after - 1);
}

class Seek : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemoryAudioDevice();
    installAudioDevice(&memoryAudioDevice);
    image = writeXm(busySong());
    song = loadImage(image);
    ASSERT_NE(song, nullptr);
    reference = renderOffline(song, referenceBlocks);
    // The floats of the plain block filler (ticks mixed between the ends of 884-frame blocks),
    // independent of the player's own.
    prepareOfflineOutput(song);
    for (int b = 0; b < referenceBlocks; ++b) {
      std::vector<float> frames = renderFrames(song, block);
      mixedReference.insert(mixedReference.end(), frames.begin(), frames.end());
    }
    stopModule();
  }
  void TearDown() override {
    freeModule(song);
    installAudioDevice(nullptr);
    resetMemoryAudioDevice();
  }
  // Frames [from, from + count) of the render from the beginning.
  std::vector<int16_t> expected(uint64_t from, uint64_t count) const {
    return std::vector<int16_t>(reference.begin() + static_cast<long>(2 * from),
                                reference.begin() + static_cast<long>(2 * (from + count)));
  }
  // One pass of this song is about 150,000 frames; the reference runs well past its restart.
  static constexpr int referenceBlocks = 260;
  std::vector<uint8_t> image;
  Module* song = nullptr;
  std::vector<int16_t> reference;
  std::vector<float> mixedReference;
};

// Frames inside a tick, on a tick, on a block end, in a running ramp, on row and pattern changes,
// near the end of the pass and past it (after the restart).
const uint32_t seekFrames[] = {0,     1,     441,   881,   882,    883,    884,    885,    1768 + 50, 2646,
                               7937,  12345, 42336, 43000, 70001,  100003, 150000, 160001, 200000, 214000};

// Bitwise, so that a change too small to alter a 16-bit value shows as well.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(Seek, BlocksFromTheBeginningAreThePlainFillersAndTheirConversion) {
  ASSERT_TRUE(seekSong(song, 0));
  std::vector<float> mixed = mixedBlocks(referenceBlocks);
  stopModule();
  EXPECT_TRUE(std::equal(mixed.begin(), mixed.end(), mixedReference.begin(), sameBits));
  std::vector<int16_t> converted(mixedReference.size());
  convertMixedSamples(mixedReference.data(), converted.data(), static_cast<int32_t>(converted.size()));
  EXPECT_EQ(converted, reference);
}

TEST_F(Seek, BlocksAfterASeekAreTheRenderFromTheBeginning) {
  const int blocksAfter = 4;
  std::vector<uint32_t> frames(std::begin(seekFrames), std::end(seekFrames));
  // And on every 13th tick: its first frame, the frame before it, and a frame in the volume ramp
  // it starts (a ramp lasts 128 frames).
  std::vector<TickStart> ticks = tickStarts(song, uint64_t{referenceBlocks - blocksAfter} * block);
  for (size_t t = 13; t < ticks.size(); t += 13) {
    for (int offset : {0, -1, 60}) frames.push_back(static_cast<uint32_t>(ticks[t].frame + offset));
  }
  // And just after each block end that cuts the ramp of a tick in two: the seek must carry the
  // ramp's first part over exactly as mixing it does.
  for (const TickStart& t : ticks) {
    uint64_t cut = (t.frame + block - 1) / block * block;
    if (cut > t.frame && cut - t.frame < 120) frames.push_back(static_cast<uint32_t>(cut + 5));
  }
  for (uint32_t frame : frames) {
    ASSERT_LE(frame + uint64_t{blocksAfter} * block, uint64_t{referenceBlocks} * block);
    ASSERT_TRUE(seekSong(song, frame));
    std::vector<float> got = mixedBlocks(blocksAfter);
    stopModule();
    auto want = mixedReference.begin() + 2 * static_cast<long>(frame);
    auto differ = std::mismatch(got.begin(), got.end(), want, sameBits);
    EXPECT_TRUE(differ.first == got.end())
        << "seek to " << frame << ": first difference at frame " << (differ.first - got.begin()) / 2;
  }
  // The song really sounds where the seeks land, so equal audio is not an accident of silence.
  EXPECT_GT(*std::max_element(mixedReference.begin(), mixedReference.end()), 2000.0f);
}

TEST_F(Seek, SkippedBlocksRecordWhatRenderedOnesDoAndLeaveTheSongAsTheyDo) {
  const int blocks = 60;
  for (uint32_t frame : {0u, 885u, 43000u}) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(seekSong(song, frame));
    std::vector<float> rendered;
    std::vector<uint64_t> records;
    for (int b = 0; b < blocks; ++b) {
      int32_t index = modulePlayer.fillIndex;
      std::vector<float> mixed = mixedBlocks(1);
      rendered.insert(rendered.end(), mixed.begin(), mixed.end());
      records.push_back(modulePlayer.positionRecords[index].load());
    }
    // Runs of skipped blocks between rendered ones.
    ASSERT_TRUE(seekSong(song, frame));
    for (int b = 0; b < blocks; ++b) {
      if (b % 7 < 4) {
        EXPECT_EQ(packPositionRecord(skipNextBlock()), records[static_cast<size_t>(b)]) << "block " << b;
        continue;
      }
      std::vector<float> mixed = mixedBlocks(1);
      EXPECT_TRUE(std::equal(mixed.begin(), mixed.end(), rendered.begin() + 2 * block * b, sameBits)) << "block " << b;
    }
    stopModule();
  }
}

// The whole state the next block starts from: the song's playback fields, channels and voices.
struct PlayerState {
  Module song;
  Channel channels[channelCapacity];
  Voice voices[voiceCount];
};

PlayerState playerState(const Module* song) {
  PlayerState state;
  std::memcpy(&state.song, song, sizeof state.song);
  std::memcpy(state.channels, modulePlayer.channels, sizeof state.channels);
  std::memcpy(state.voices, modulePlayer.voices, sizeof state.voices);
  return state;
}

TEST_F(Seek, ASeekToABlockEndLeavesTheStateOfTheRenderFromTheBeginning) {
  // Song time among it: it is truncated per stretch, so it only matches if the seek cuts where a
  // render does.
  const int blockEnds[] = {1, 2, 37, 160, 199};
  std::vector<PlayerState> rendered;
  prepareOfflineOutput(song);
  for (int b = 1; b <= blockEnds[std::size(blockEnds) - 1]; ++b) {
    renderNextBlock();
    if (std::count(std::begin(blockEnds), std::end(blockEnds), b)) rendered.push_back(playerState(song));
  }
  stopModule();
  for (size_t i = 0; i < std::size(blockEnds); ++i) {
    ASSERT_TRUE(seekSong(song, static_cast<uint32_t>(blockEnds[i] * block)));
    PlayerState sought = playerState(song);
    stopModule();
    EXPECT_EQ(sought.song.timeMs, rendered[i].song.timeMs) << "block " << blockEnds[i];
    EXPECT_EQ(std::memcmp(&sought.song, &rendered[i].song, sizeof(Module)), 0) << "block " << blockEnds[i];
    EXPECT_EQ(std::memcmp(sought.channels, rendered[i].channels, sizeof sought.channels), 0) << "block " << blockEnds[i];
    EXPECT_EQ(std::memcmp(sought.voices, rendered[i].voices, sizeof sought.voices), 0) << "block " << blockEnds[i];
  }
}

TEST_F(Seek, PlayingFromAFrameSoundsAndReportsFromThatFrame) {
  std::vector<TickStart> ticks = tickStarts(song, uint64_t{referenceBlocks} * block);
  // Song time as the render from the beginning records it, block by block.
  std::vector<int32_t> times;
  prepareOfflineOutput(song);
  for (int b = 0; b < referenceBlocks; ++b) times.push_back(skipNextBlock().timeMs);
  stopModule();
  for (uint32_t frame : {0u, 883u, 2646u, 43000u, 160001u}) {
    SCOPED_TRACE(frame);
    clearMemoryAudioDeviceCapture();
    ASSERT_TRUE(playModuleFrom(song, frame));
    EXPECT_EQ(getModuleFrame(song), frame);
    uint64_t played = 0;
    // Odd steps, whole blocks, and many short ones, so the heard frame passes every row change.
    std::vector<uint32_t> steps = {1000, 884, 5, 20000, 3001};
    steps.insert(steps.end(), 150, 97);
    for (uint32_t step : steps) {
      playMemoryAudioDevice(step);
      played += step;
      waitForMixingThread();
      EXPECT_EQ(getModuleFrame(song), frame + played);
      TickStart heard = expectedAt(ticks, frame + played);
      EXPECT_EQ(getModuleOrder(song), heard.order) << "after " << played;
      EXPECT_EQ(getModuleRow(song), heard.row) << "after " << played;
      // Channel 0 alternates instruments 1 and 2, the other way round in the second pattern.
      EXPECT_EQ(getChannel0Instrument(song), 1 + (heard.row + heard.order % 2) % 2) << "after " << played;
      EXPECT_EQ(getModuleTimeMs(song), times[(frame + played) / block]) << "after " << played;
    }
    EXPECT_EQ(memoryAudioDeviceCapture(), expected(frame, played));
    EXPECT_TRUE(stopModule());
    EXPECT_EQ(getModuleFrame(song), 0u);
  }
}

TEST_F(Seek, APauseResumesAtTheHeardSampleAndASpanRepeatsExactly) {
  ASSERT_TRUE(playModuleFrom(song, 30000));
  playMemoryAudioDevice(7777);
  uint32_t paused = getModuleFrame(song);
  ASSERT_EQ(paused, 30000u + 7777u);
  EXPECT_TRUE(stopModule());
  ASSERT_TRUE(playModuleFrom(song, paused));
  playMemoryAudioDevice(12000);
  EXPECT_EQ(memoryAudioDeviceCapture(), expected(30000, 7777 + 12000));

  // A loop span: each start from its first frame plays the same samples again.
  for (int pass = 0; pass < 3; ++pass) {
    clearMemoryAudioDeviceCapture();
    ASSERT_TRUE(playModuleFrom(song, 90001));
    playMemoryAudioDevice(9000);
    EXPECT_EQ(memoryAudioDeviceCapture(), expected(90001, 9000)) << "pass " << pass;
  }
}

// The device counts bytes in 32 bits; the heard frame goes on counting when that counter wraps.
TEST_F(Seek, TheHeardFrameCountsOnOverTheDeviceCountersWrap) {
  ASSERT_TRUE(playModuleFrom(song, 1000));
  playMemoryAudioDevice(5000);
  waitForMixingThread();
  uint32_t rings = (0xFFFFFFFFu - memoryAudioDevicePosition()) / outputRingBytes;
  skipMemoryAudioDevice(rings * outputRingBytes);
  waitForMixingThread();
  uint64_t frames = 1000 + 5000 + uint64_t{rings} * outputRingBytes / 4;
  for (int step = 0; step < 4; ++step) {
    playMemoryAudioDevice(30000);
    frames += 30000;
    EXPECT_EQ(getModuleFrame(song), frames) << "step " << step;
    waitForMixingThread();
    EXPECT_EQ(getModuleFrame(song), frames) << "step " << step;
  }
  EXPECT_LT(memoryAudioDevicePosition(), 4u * 30000u * 4u);  // the counter did wrap
}

TEST(SongFrame, IsTheMillisecondTimesFortyFourPointOneRoundedDown) {
  const struct {
    int32_t ms;
    uint32_t frame;
  } cases[] = {{-5, 0}, {0, 0}, {1, 44}, {9, 396}, {10, 441}, {19, 837}, {1000, 44100}, {284750, 12557475}};
  for (const auto& c : cases) EXPECT_EQ(songFrameAtMs(c.ms), c.frame) << c.ms << " ms";
}

}  // namespace
