// xmrender [SONG.xm] OUT.wav [--seconds N] [--from FRAME]: renders a song (the embedded one without
// SONG.xm) through the player's engine, mixer and output ring to a 44,100 Hz 16-bit stereo WAV file,
// from its beginning or from a stereo frame on (what a render from the beginning has from there).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/audio_device_memory.h"
#include "player/file_access.h"
#include "player/offline_output.h"
#include "player/player.h"
#include "player/wav_writer.h"
#include "tools/xmrender/render_length.h"

namespace {
// defaultCapFrames is 10 minutes, which is 26,460,000 frames, and bounds the one-pass measurement.
constexpr uint64_t framesPerSecond = 44100;
constexpr uint64_t defaultCapFrames = 10 * 60 * framesPerSecond;
// At most 158,760,000 frames are rendered.
constexpr double maxSeconds = 3600.0;
// The limit keeps --from within the uint32_t field it is stored in.
constexpr uint64_t maxFrom = 0xFFFFFFFFu;
// One step of the device stays a block short of the ring, so it never reaches audio not yet mixed.
constexpr uint32_t framesPerStep = static_cast<uint32_t>(outputBlockLength) * (outputBlockCount - 1);

struct Options {
  const char* songPath = nullptr;
  const char* outPath = nullptr;
  double seconds = 0.0;  // 0: one pass
  uint32_t from = 0;     // the first stereo frame
};

// Status 2 marks bad usage, apart from status 1 for read, load, render or write failures.
int usage() {
  std::fprintf(stderr,
               "usage: xmrender [SONG.xm] OUT.wav [--seconds N] [--from FRAME]\n"
               "  Renders SONG.xm (the embedded song when omitted) to a 44,100 Hz 16-bit stereo WAV file.\n"
               "  --from: start at that stereo frame (44,100 a second), as a render from the start has it.\n"
               "  Default length: the rest of one pass through the order table, at most 10 minutes.\n");
  return 2;
}

// Flags may come anywhere. Of up to two positionals, the last is the output and a first one is the
// song. A missing flag value or a third positional returns false without a message of its own.
bool parseOptions(int argc, char** argv, Options& options) {
  const char* positional[2] = {nullptr, nullptr};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      options.seconds = std::strtod(argv[++i], &end);
      // !(seconds > 0.0) also rejects NaN.
      if (end == argv[i] || *end != '\0' || !(options.seconds > 0.0) || options.seconds > maxSeconds) {
        std::fprintf(stderr, "xmrender: --seconds wants a number above 0 and at most %.0f\n", maxSeconds);
        return false;
      }
    } else if (std::strcmp(argv[i], "--from") == 0) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      errno = 0;
      unsigned long long frame = std::strtoull(argv[++i], &end, 10);
      // strtoull accepts a leading minus and negates the value, so '-' is refused explicitly;
      // errno catches values out of range.
      if (end == argv[i] || *end != '\0' || argv[i][0] == '-' || errno != 0 || frame > maxFrom) {
        std::fprintf(stderr, "xmrender: --from wants a frame number from 0 to %llu\n",
                     static_cast<unsigned long long>(maxFrom));
        return false;
      }
      options.from = static_cast<uint32_t>(frame);
    } else if (count < 2) {
      positional[count++] = argv[i];
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  options.outPath = positional[count - 1];
  options.songPath = count == 2 ? positional[0] : nullptr;
  return true;
}

// Checks what can be told apart before the loader runs, so the message names the real reason.
bool checkSongFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::fprintf(stderr, "xmrender: cannot read '%s': %s\n", path, std::strerror(errno));
    return false;
  }
  // The buffer holds the 17-byte signature without a terminator, and a shorter file fails the
  // comparison below.
  char head[17] = {};
  size_t got = std::fread(head, 1, sizeof head, file);
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    std::fprintf(stderr, "xmrender: cannot read '%s': read error\n", path);
    return false;
  }
  if (got < sizeof head || std::memcmp(head, "Extended Module: ", sizeof head) != 0) {
    std::fprintf(stderr, "xmrender: '%s' is not an Extended Module file (it does not start with \"Extended Module: \")\n",
                 path);
    return false;
  }
  return true;
}

// Plays the song on the memory device and streams what it plays into the writer.
bool renderToWav(Module* song, uint32_t from, uint64_t frames, WavWriter& writer) {
  resetMemoryAudioDevice();
  installAudioDevice(&memoryAudioDevice);
  if (!playModuleFrom(song, from)) return false;
  bool ok = true;
  for (uint64_t done = 0; done < frames && ok;) {
    // The last step is shorter when fewer than framesPerStep frames remain.
    auto step = static_cast<uint32_t>(std::min<uint64_t>(framesPerStep, frames - done));
    playMemoryAudioDevice(step);
    const std::vector<int16_t>& played = memoryAudioDeviceCapture();
    // The captured samples are interleaved stereo, so the frame count is half the sample count.
    ok = appendWavFrames(writer, played.data(), played.size() / 2);
    // Clearing the capture makes each step append only what that step played.
    clearMemoryAudioDeviceCapture();
    done += step;
    // Waiting for the mixing thread here gives the next step a refilled ring, in keeping with the
    // one-block margin of framesPerStep.
    waitForMixingThread();
  }
  stopModule();
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  const char* songName = options.songPath ? options.songPath : "the embedded song";

  // The file callbacks must be in place before loadModule reads the song.
  if (options.songPath) {
    if (!checkSongFile(options.songPath)) return 1;
    installDiskFileCallbacks(options.songPath);
  } else {
    installModuleFileCallbacks();
  }
  Module* song = loadModule();
  if (!song) {
    std::fprintf(stderr,
                 "xmrender: '%s' was rejected: the loader found it damaged or beyond what the player supports\n",
                 songName);
    return 1;
  }

  uint64_t frames = 0;
  // With --seconds, no pass is measured and --from is not checked against the song. For example,
  // 1.5 s gives 66,150 frames.
  if (options.seconds > 0.0) {
    frames = static_cast<uint64_t>(options.seconds * framesPerSecond);
  } else {
    // The pass is measured from the song's start, so the render covers what remains of it after
    // --from.
    uint64_t pass = onePassFrames(song, defaultCapFrames);
    if (options.from >= pass) {
      std::fprintf(stderr, "xmrender: --from %u is at or past the end of one pass (%llu frames); give --seconds\n",
                   options.from, static_cast<unsigned long long>(pass));
      freeModule(song);
      return 1;
    }
    frames = pass - options.from;
  }
  WavWriter writer;
  if (!openWavWriter(writer, options.outPath)) {
    std::fprintf(stderr, "xmrender: cannot create '%s': %s\n", options.outPath, std::strerror(errno));
    abandonWavWriter(writer);
    freeModule(song);
    return 1;
  }
  // The module is freed right after rendering, so every path below has already released it.
  bool rendered = renderToWav(song, options.from, frames, writer);
  freeModule(song);
  if (!rendered) {
    abandonWavWriter(writer);
    std::fprintf(stderr, "xmrender: rendering '%s' to '%s' failed\n", songName, options.outPath);
    return 1;
  }
  // Finishing the file can fail on its own, even after every frame was appended.
  if (!finishWavWriter(writer)) {
    std::fprintf(stderr, "xmrender: cannot write '%s'\n", options.outPath);
    return 1;
  }
  std::printf("%s: %.2f s\n", options.outPath, static_cast<double>(frames) / framesPerSecond);
  return 0;
}
