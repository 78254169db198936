/*
 * Picks the songs a player bench measures and reads each one whole. Paths given on the command
 * line win over the folder listing, and the listing is sorted so every run measures the same
 * order.
 */
#include "bench/player/bench_songs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::vector<std::string> benchSongs(const char* name, int argc, char** argv, const char* folder) {
  std::vector<std::string> songs(argv + 1, argv + argc);
  if (!songs.empty()) return songs;
  std::error_code error;
  // With the error_code form, a folder that cannot be opened yields no entries instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".xm") songs.push_back(entry.path().string());
  }
  std::sort(songs.begin(), songs.end());
  if (songs.empty()) std::fprintf(stderr, "%s: no songs in %s (run the playback tests first)\n", name, folder);
  return songs;
}

std::vector<unsigned char> readSongFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
