// bench-player [SONG.xm...]: seconds of audio rendered per CPU second on one thread, by our player
// (the real block filler: engine, mixer, 16-bit conversion) and by libxmp with linear interpolation,
// for the embedded song and the given songs (by default the real songs the playback tests fetch).
// Prints one line per song with both real-time factors and their ratio, and, where the processor's
// counters can be read, instructions and cycles per output frame ("n/a" otherwise); never fails on a time.
// BENCH_MIXING_WIDTH=256 (or 128) caps our mixer's vector loops, to see what processors without
// AVX-512 (or without AVX2) get.
#include <xmp.h>

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "bench/player/bench_songs.h"
#include "player/file_access.h"
#include "player/mixer.h"
#include "player/offline_output.h"
#include "player/player.h"

namespace {
constexpr double renderSeconds = 120.0;
constexpr int repeats = 3;

// A hardware counter of the calling thread (user mode only); -1 when the system does not grant it.
int openCounter(uint64_t config) {
  perf_event_attr attr{};
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = config;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

uint64_t readCounter(int fd) {
  uint64_t value = 0;
  if (fd < 0 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return 0;
  return value;
}

// Instructions and cycles spent in one measured stretch; a count is 0 when its counter is missing.
struct Counts {
  uint64_t instructions = 0, cycles = 0;
};

struct Counters {
  int instructions = openCounter(PERF_COUNT_HW_INSTRUCTIONS);
  int cycles = openCounter(PERF_COUNT_HW_CPU_CYCLES);
  Counts start;
  ~Counters() {
    if (instructions >= 0) close(instructions);
    if (cycles >= 0) close(cycles);
  }
  void begin() { start = {readCounter(instructions), readCounter(cycles)}; }
  Counts end() const { return {readCounter(instructions) - start.instructions, readCounter(cycles) - start.cycles}; }
};

// One player's result on one song: the real-time factor of the best repeat and its counts per frame.
struct Result {
  double factor = 0;
  double instructionsPerFrame = 0, cyclesPerFrame = 0;  // 0: not measured
};

Result measured(double seconds, Counts counts, int64_t frames) {
  Result r;
  r.factor = static_cast<double>(frames) / 44100.0 / seconds;
  r.instructionsPerFrame = static_cast<double>(counts.instructions) / static_cast<double>(frames);
  r.cyclesPerFrame = static_cast<double>(counts.cycles) / static_cast<double>(frames);
  return r;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Our player on one song, best of the repeats; factor 0 when the song does not load.
Result ourResult(const std::vector<unsigned char>& image) {
  setMemoryFileImage(image.data(), image.size());
  installModuleFileCallbacks();
  Module* song = loadModule();
  setMemoryFileImage(nullptr, 0);
  if (!song) return {};
  const int blocks = static_cast<int>(renderSeconds * 44100 / outputBlockLength);
  double best = 1e30;
  Counts bestCounts;
  long checksum = 0;
  Counters counters;
  for (int r = 0; r < repeats; ++r) {
    prepareOfflineOutput(song);
    counters.begin();
    double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) checksum += renderNextBlock()[b % outputBlockLength];
    double seconds = threadCpuSeconds() - start;
    Counts counts = counters.end();
    if (seconds < best) {
      best = seconds;
      bestCounts = counts;
    }
    stopModule();
  }
  freeModule(song);
  if (checksum == 42) std::fputs("", stdout);  // keeps the render from being optimised away
  return measured(best, bestCounts, static_cast<int64_t>(blocks) * outputBlockLength);
}

Result libxmpResult(const std::vector<unsigned char>& image) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, image.data(), static_cast<long>(image.size())) != 0) {
    xmp_free_context(context);
    return {};
  }
  std::vector<int16_t> buffer(2 * outputBlockLength);
  const int blocks = static_cast<int>(renderSeconds * 44100 / outputBlockLength);
  double best = 1e30;
  Counts bestCounts;
  Counters counters;
  for (int r = 0; r < repeats; ++r) {
    xmp_start_player(context, 44100, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    counters.begin();
    double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) {
      xmp_play_buffer(context, buffer.data(), static_cast<int>(buffer.size() * sizeof(int16_t)), 0);
    }
    double seconds = threadCpuSeconds() - start;
    Counts counts = counters.end();
    if (seconds < best) {
      best = seconds;
      bestCounts = counts;
    }
    xmp_end_player(context);
  }
  xmp_release_module(context);
  xmp_free_context(context);
  return measured(best, bestCounts, static_cast<int64_t>(blocks) * outputBlockLength);
}

// A count per frame, or "n/a" when the counter could not be read.
std::string perFrame(double value) {
  if (value <= 0) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

void report(const std::string& name, const std::vector<unsigned char>& image) {
  Result ours = ourResult(image);
  Result peer = libxmpResult(image);
  if (ours.factor <= 0 || peer.factor <= 0) {
    std::printf("%-32s %s\n", name.c_str(), ours.factor <= 0 ? "rejected by our loader" : "rejected by libxmp");
    return;
  }
  std::printf("%-32s %8.0f %8.0f %6.2f %9s %9s %9s %9s\n", name.c_str(), ours.factor, peer.factor,
              ours.factor / peer.factor, perFrame(ours.instructionsPerFrame).c_str(),
              perFrame(peer.instructionsPerFrame).c_str(), perFrame(ours.cyclesPerFrame).c_str(),
              perFrame(peer.cyclesPerFrame).c_str());
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> songs = benchSongs("bench-player", argc, argv, BENCH_SONGS_DIR);
  const char* width = std::getenv("BENCH_MIXING_WIDTH");
  std::printf("our mixer's vector loops: %d bits\n", limitMixingWidth(width ? std::atoi(width) : 512));
  std::printf("%-32s %8s %8s %6s %9s %9s %9s %9s\n", "song (x real time, one thread)", "ours", "libxmp", "ratio",
              "ins/fr", "xmp ins", "cyc/fr", "xmp cyc");
  const std::vector<unsigned char> embedded(embeddedModule, embeddedModule + embeddedModuleSize);
  // One untimed round first: the first song measured should not pay for a cold processor and caches.
  ourResult(embedded);
  libxmpResult(embedded);
  report("embedded song", embedded);
  for (const std::string& path : songs) report(std::filesystem::path(path).filename().string(), readSongFile(path));
  return 0;
}
