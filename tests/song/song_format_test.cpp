// The song's module file has exactly the shape the player and the main loop rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/song/song_file.h"

namespace {
// Read once on the first call and shared by every test; an unreadable file leaves bytes empty
// rather than throwing.
const SongFile& song() {
  static const SongFile file = readSongFile(SONG_FILE);
  return file;
}

// No effect and no parameter gives empty. Effect 14 is split by the parameter's high nibble: 0x2?
// gives E2, 0xD? gives ED, and any other gives E?. Otherwise the effect number becomes one
// character, so 9 gives 9, 12 gives C, 15 gives F, and effect 0 with a parameter gives 0.
std::string effectKind(const SongCell& cell) {
  if (cell.effect == 0 && cell.parameter == 0) return "";
  if (cell.effect == 14) return (cell.parameter >> 4) == 2 ? "E2" : (cell.parameter >> 4) == 13 ? "ED" : "E?";
  const char* names = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string(1, names[cell.effect % 36]);
}

// Bytes 0x10 to 0x50 count as set. Any other nonzero byte is named by its high nibble, so 0x65
// gives 6 and 0xC8 gives C.
std::string volumeKind(uint8_t v) {
  if (v == 0) return "";
  if (v >= 0x10 && v <= 0x50) return "set";
  const char* names = "0123456789ABCDEF";
  return std::string(1, names[v >> 4]);
}
}  // namespace

TEST(SongFile, HeaderHasTheValuesThePlayerExpects) {
  const SongFile& s = song();
  ASSERT_FALSE(s.bytes.empty()) << SONG_FILE;
  EXPECT_EQ(s.signature, "Extended Module: ");
  // Checked on the raw bytes, because the reader does not keep byte 37.
  EXPECT_EQ(s.bytes[37], 0x1A);
  EXPECT_EQ(s.headerSize, 276u);
  EXPECT_EQ(s.channels, 8);
  EXPECT_EQ(s.patternCount, 27);
  EXPECT_EQ(s.instrumentCount, 29);
  EXPECT_EQ(s.flags, 0);  // Amiga frequency table
  EXPECT_EQ(s.speed, 16);
  EXPECT_EQ(s.bpm, 126);
  EXPECT_EQ(s.songLength, 37);
  EXPECT_EQ(s.restart, 0);
  EXPECT_EQ(s.endOffset, s.bytes.size()) << "bytes after the last sample";
  std::set<int> used;
  for (int i = 0; i < s.songLength; ++i) {
    EXPECT_LT(s.order[i], s.patternCount);
    used.insert(s.order[i]);
  }
  // Each entry is below 27 and there are 27 distinct entries, so every pattern index appears in
  // the order list.
  EXPECT_EQ(used.size(), 27u) << "every pattern is played";
  for (const SongPattern& p : s.patterns) {
    EXPECT_EQ(p.headerLength, 9u);
    EXPECT_EQ(p.rows, 64);
    EXPECT_EQ(p.cells.size(), 64u * 8u);
  }
}

TEST(SongFile, EveryInstrumentHasOneLooping8BitSampleInsideItsData) {
  const SongFile& s = song();
  ASSERT_EQ(s.instruments.size(), 29u);
  for (size_t i = 0; i < s.instruments.size(); ++i) {
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    const SongInstrument& inst = s.instruments[i];
    EXPECT_EQ(inst.headerSize, 263u);
    ASSERT_EQ(inst.sampleCount, 1);
    EXPECT_EQ(inst.sampleHeaderSize, 40u);
    const SongSampleHeader& h = inst.samples[0];
    // Nonzero low two bits of type mean a loop, and the loop must fit inside the sample. The
    // 64-bit sum keeps that check from wrapping.
    EXPECT_EQ(h.type & 0x10, 0) << "16-bit sample";
    EXPECT_LE(h.type & 3, 2);
    EXPECT_GT(h.length, 0u);
    EXPECT_LE(h.volume, 64);
    if ((h.type & 3) != 0) {
      EXPECT_GT(h.loopLength, 0u);
      EXPECT_LE(uint64_t(h.loopStart) + h.loopLength, h.length);
    }
  }
}

TEST(SongFile, UsesExactlyTheIntendedEffectsAndVolumeCommands) {
  const SongFile& s = song();
  std::set<std::string> effects, volumes;
  for (const SongPattern& p : s.patterns)
    for (const SongCell& cell : p.cells) {
      if (!effectKind(cell).empty()) effects.insert(effectKind(cell));
      if (!volumeKind(cell.volume).empty()) volumes.insert(volumeKind(cell.volume));
    }
  // Set equality, so an extra effect fails as well as a missing one.
  EXPECT_EQ(effects, (std::set<std::string>{"3", "5", "9", "C", "E2", "ED", "F"}));
  EXPECT_EQ(volumes, (std::set<std::string>{"set", "6", "8", "C", "F"}));
}

// Our engine ignores 9xx and Cxx; a player that applies them must hear the same song.
TEST(SongFile, SampleOffsetAndSetVolumeChangeNothing) {
  const SongFile& s = song();
  int offsets = 0, volumes = 0;
  for (const SongPattern& p : s.patterns)
    for (const SongCell& cell : p.cells) {
      if (cell.effect == 9) {
        ++offsets;
        EXPECT_EQ(cell.parameter, 0);
      }
      if (cell.effect == 12) {
        ++volumes;
        // Asserted first because cell.instrument - 1 indexes the instruments below. Cxx must
        // repeat the sample's default volume, so a player that applies it changes nothing.
        ASSERT_TRUE(cell.note >= 1 && cell.note <= 96 && cell.instrument >= 1 && cell.instrument <= 29);
        EXPECT_FALSE(cell.volume >= 0x10 && cell.volume <= 0x50) << "the volume column would set it first";
        EXPECT_EQ(cell.parameter, s.instruments[cell.instrument - 1].samples[0].volume);
      }
    }
  EXPECT_GT(offsets, 0);
  EXPECT_GT(volumes, 0);
}

TEST(SongFile, NoPatternIsACopyOfAnother) {
  const SongFile& s = song();
  auto same = [](const SongCell& a, const SongCell& b) {
    return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.effect == b.effect &&
           a.parameter == b.parameter;
  };
  // Each unordered pair of patterns is compared once, cell by cell.
  for (size_t a = 0; a < s.patterns.size(); ++a)
    for (size_t b = a + 1; b < s.patterns.size(); ++b)
      EXPECT_FALSE(std::equal(s.patterns[a].cells.begin(), s.patterns[a].cells.end(), s.patterns[b].cells.begin(),
                              same))
          << "patterns " << a << " and " << b;
}

// Speed 16 for the opening bar, also when the song loops back to it; speed 6 from row 16 on.
TEST(SongFile, OpensSlowlyAndDropsAtRowSixteen) {
  const SongFile& s = song();
  int first = s.order[0];
  std::vector<std::pair<int, int>> speedRows;  // (row, speed) in the first pattern
  int otherSpeedChanges = 0;
  for (int p = 0; p < s.patternCount; ++p)
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 8; ++c) {
        const SongCell& cell = songCell(s, p, r, c);
        if (cell.effect != 15) continue;
        // Effect 15 with a parameter of 32 or more is a tempo and must stay 126. Below 32 it sets
        // the speed, which is collected for the first played pattern and counted for every other
        // pattern.
        if (cell.parameter >= 32) {
          EXPECT_EQ(cell.parameter, 126) << "tempo change";
        } else if (p == first) {
          speedRows.emplace_back(r, cell.parameter);
        } else {
          ++otherSpeedChanges;
        }
      }
  // Exactly two speed commands in the first pattern, listed in row order.
  EXPECT_EQ(speedRows, (std::vector<std::pair<int, int>>{{0, 16}, {16, 6}}));
  EXPECT_EQ(otherSpeedChanges, 0);
}
