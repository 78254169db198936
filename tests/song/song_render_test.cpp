// The song as our player renders it (levels) and as a reference loader reads it.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "player/wav_reader.h"

// The listening level is the song's loudness, checked with its arc (song_arc_test.cpp): an RMS
// figure would count the bass as much as what the ear hears.
TEST(SongRender, PeaksBelowMinusOneDecibelWithoutClipping) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("song-render-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::path wav = dir / "song.wav";
  std::string command = std::string("\"") + XMRENDER + "\" \"" + SONG_FILE + "\" \"" + wav.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<int16_t> samples;
  std::string error;
  const bool read = readWavFile(wav.c_str(), samples, error);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(read) << error;
  ASSERT_GT(samples.size(), size_t(2 * 44100 * 240)) << "a whole pass, four minutes or more";
  int clipped = 0;
  int peak = 0;
  for (int16_t v : samples) {
    if (v == 32767 || v == -32768) ++clipped;
    peak = std::max(peak, std::abs(int(v)));
  }
  double peakDb = 20.0 * std::log10(peak / 32768.0);
  EXPECT_EQ(clipped, 0);
  EXPECT_LE(peakDb, -1.0);
}

TEST(SongRender, ReferenceLoaderReadsTheSameShape) {
  xmp_context context = xmp_create_context();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(xmp_load_module(context, const_cast<char*>(SONG_FILE)), 0);
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  EXPECT_EQ(info.mod->len, 37);
  EXPECT_EQ(info.mod->chn, 8);
  EXPECT_EQ(info.mod->ins, 29);
  EXPECT_EQ(info.mod->spd, 16);
  EXPECT_EQ(info.mod->bpm, 126);
  // It plays as well: the first ten seconds (opening and drop) are not silent.
  ASSERT_EQ(xmp_start_player(context, 44100, 0), 0);
  std::vector<int16_t> buffer(44100 * 2);
  double sumSquares = 0.0;
  for (int second = 0; second < 10; ++second) {
    ASSERT_EQ(xmp_play_buffer(context, buffer.data(), int(buffer.size() * sizeof(int16_t)), 0), 0);
    for (int16_t v : buffer) sumSquares += double(v) * double(v);
  }
  EXPECT_GT(std::sqrt(sumSquares / (10.0 * double(buffer.size()))), 100.0);
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
}
