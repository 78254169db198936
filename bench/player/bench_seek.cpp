// bench-seek [SONG.xm...]: how long a seek to the end of a song takes beside rendering the song
// from the start to there, on one thread, for the embedded song and the given songs (by default the
// real songs the playback tests fetch). Per song: one pass's length, the render and the seek in
// milliseconds of thread time (best of a few), their ratio, the time of skipping block by block to
// the end (the heard positions without the sound), and the wall time of starting playback at the
// end (the seek plus the two seconds of audio mixed before the device starts). Never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "bench/player/bench_songs.h"
#include "player/audio_device_memory.h"
#include "player/file_access.h"
#include "player/offline_output.h"
#include "player/player.h"
#include "tools/xmrender/render_length.h"

namespace {
constexpr int repeats = 3;
constexpr uint64_t capFrames = 10 * 60 * 44100;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best thread time of a few runs of work.
template <typename Work>
double bestSeconds(Work work) {
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    double start = threadCpuSeconds();
    work();
    best = std::min(best, threadCpuSeconds() - start);
  }
  return best;
}

void report(const std::string& name, const std::vector<unsigned char>& image) {
  setMemoryFileImage(image.data(), image.size());
  installModuleFileCallbacks();
  Module* song = loadModule();
  setMemoryFileImage(nullptr, 0);
  if (!song) {
    std::printf("%-32s rejected by the loader\n", name.c_str());
    return;
  }
  const auto end = static_cast<uint32_t>(onePassFrames(song, capFrames));
  long checksum = 0;
  double render = bestSeconds([&] {
    prepareOfflineOutput(song);
    for (uint32_t done = 0; done < end; done += outputBlockLength) checksum += renderNextBlock()[done % 7];
    stopModule();
  });
  double seek = bestSeconds([&] {
    seekSong(song, end);
    stopModule();
  });
  double skip = bestSeconds([&] {
    prepareOfflineOutput(song);
    for (uint32_t done = 0; done < end; done += outputBlockLength) checksum += skipNextBlock().row;
    stopModule();
  });
  resetMemoryAudioDevice();
  installAudioDevice(&memoryAudioDevice);
  double start = wallSeconds();
  bool playing = playModuleFrom(song, end);
  double startAtEnd = wallSeconds() - start;
  freeModule(song);
  installAudioDevice(nullptr);
  if (checksum == 42) std::fputs("", stdout);  // keeps the render from being optimised away
  std::printf("%-32s %8.1f %9.1f %8.2f %7.0f %8.2f %10s\n", name.c_str(), end / 44100.0, render * 1e3, seek * 1e3,
              render / seek, skip * 1e3, playing ? std::to_string(static_cast<int>(startAtEnd * 1e3 + 0.5)).c_str() : "failed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> songs = benchSongs("bench-seek", argc, argv, BENCH_SONGS_DIR);
  std::printf("%-32s %8s %9s %8s %7s %8s %10s\n", "song (one thread)", "length s", "render ms", "seek ms", "ratio",
              "skip ms", "start ms");
  const std::vector<unsigned char> embedded(embeddedModule, embeddedModule + embeddedModuleSize);
  report("embedded song", embedded);
  for (const std::string& path : songs) report(std::filesystem::path(path).filename().string(), readSongFile(path));
  return 0;
}
