// bench-player [SONG.xm...]: seconds of audio rendered per CPU second on one thread, by our player
// (the real block filler: engine, mixer, 16-bit conversion) and by libxmp with linear interpolation,
// for the embedded song and the given songs (by default the real songs the playback tests fetch).
// Prints one line per song with both real-time factors and their ratio; never fails on a time.
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "player/file_access.h"
#include "player/output.h"
#include "player/player.h"

namespace {
constexpr double renderSeconds = 120.0;
constexpr int repeats = 3;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Real-time factor of our player, best of the repeats; 0 when the song does not load.
double ourFactor(const std::vector<unsigned char>& image) {
  setMemoryFileImage(image.data(), image.size());
  installModuleFileCallbacks();
  Module* song = loadModule();
  setMemoryFileImage(nullptr, 0);
  if (!song) return 0;
  const int blocks = static_cast<int>(renderSeconds * 44100 / outputBlockLength);
  double best = 1e30;
  long checksum = 0;
  for (int r = 0; r < repeats; ++r) {
    prepareOfflineOutput(song);
    double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) checksum += renderNextBlock()[b % outputBlockLength];
    best = std::min(best, threadCpuSeconds() - start);
    stopModule();
  }
  freeModule(song);
  if (checksum == 42) std::fputs("", stdout);  // keeps the render from being optimised away
  return blocks * static_cast<double>(outputBlockLength) / 44100.0 / best;
}

double libxmpFactor(const std::vector<unsigned char>& image) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, image.data(), static_cast<long>(image.size())) != 0) {
    xmp_free_context(context);
    return 0;
  }
  std::vector<int16_t> buffer(2 * outputBlockLength);
  const int blocks = static_cast<int>(renderSeconds * 44100 / outputBlockLength);
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    xmp_start_player(context, 44100, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) {
      xmp_play_buffer(context, buffer.data(), static_cast<int>(buffer.size() * sizeof(int16_t)), 0);
    }
    best = std::min(best, threadCpuSeconds() - start);
    xmp_end_player(context);
  }
  xmp_release_module(context);
  xmp_free_context(context);
  return blocks * static_cast<double>(outputBlockLength) / 44100.0 / best;
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void report(const std::string& name, const std::vector<unsigned char>& image) {
  double ours = ourFactor(image);
  double peer = libxmpFactor(image);
  if (ours <= 0 || peer <= 0) {
    std::printf("%-36s %s\n", name.c_str(), ours <= 0 ? "rejected by our loader" : "rejected by libxmp");
    return;
  }
  std::printf("%-36s %10.0f %10.0f %8.2f\n", name.c_str(), ours, peer, ours / peer);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> songs(argv + 1, argv + argc);
  if (songs.empty()) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(BENCH_SONGS_DIR, error)) {
      if (entry.path().extension() == ".xm") songs.push_back(entry.path().string());
    }
    std::sort(songs.begin(), songs.end());
    if (songs.empty()) std::fprintf(stderr, "bench-player: no songs in %s (run the playback tests first)\n", BENCH_SONGS_DIR);
  }
  std::printf("%-36s %10s %10s %8s\n", "song (x real time, one thread)", "ours", "libxmp", "ratio");
  report("embedded song", std::vector<unsigned char>(embeddedModule, embeddedModule + embeddedModuleSize));
  for (const std::string& path : songs) report(std::filesystem::path(path).filename().string(), readFile(path));
  return 0;
}
