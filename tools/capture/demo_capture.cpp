// demo-capture: renders frames of the show offscreen, through the same frame composer and CRT
// pass as the window, and writes them as PNG files.
//
//   demo-capture --at MS --out FRAME.png [--fps N] [--kick MS --neon N] [--quit MS]
//   demo-capture --from MS --to MS --fps N --out DIR [--kick MS --neon N] [--quit MS]
//
// Without --kick the kick state is the live program's: the main loop is replayed from time 0 at
// the frame rate (60 unless given) with the embedded song on the in-memory audio device.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tools/capture/capture_session.h"

namespace {

struct Arguments {
  bool single = false;
  int32_t at = 0;
  bool range = false;
  int32_t from = 0, to = 0;
  int fps = 60;
  const char* out = nullptr;
  bool kick = false;
  int32_t kickMs = 0;
  int neon = 0;
  bool neonGiven = false;
  bool quit = false;
  int32_t quitMs = 0;
};

void usage() {
  std::fprintf(stderr,
               "usage: demo-capture --at MS --out FRAME.png [--fps N] [--kick MS --neon N] [--quit MS]\n"
               "       demo-capture --from MS --to MS --fps N --out DIR [--kick MS --neon N] [--quit MS]\n");
}

bool parseInt(const char* text, long low, long high, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool parseArguments(int argc, char** argv, Arguments* a) {
  bool toGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "demo-capture: %s needs a value\n", name.c_str());
      return false;
    }
    const char* value = argv[++i];
    int32_t n = 0;
    // Times stay below 2^24 ms, where the show's float arithmetic is exact.
    const long maxMs = 16777215;
    bool ok = true;
    if (name == "--out") {
      a->out = value;
    } else if (name == "--at") {
      ok = parseInt(value, 0, maxMs, &n);
      a->single = true;
      a->at = n;
    } else if (name == "--from") {
      ok = parseInt(value, 0, maxMs, &n);
      a->range = true;
      a->from = n;
    } else if (name == "--to") {
      ok = parseInt(value, 0, maxMs, &n);
      toGiven = true;
      a->to = n;
    } else if (name == "--fps") {
      ok = parseInt(value, 1, 1000, &n);
      a->fps = n;
    } else if (name == "--kick") {
      ok = parseInt(value, 0, maxMs, &n);
      a->kick = true;
      a->kickMs = n;
    } else if (name == "--neon") {
      ok = parseInt(value, 0, 2, &n);
      a->neonGiven = true;
      a->neon = n;
    } else if (name == "--quit") {
      ok = parseInt(value, 0, maxMs, &n);
      a->quit = true;
      a->quitMs = n;
    } else {
      std::fprintf(stderr, "demo-capture: unknown option %s\n", name.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "demo-capture: bad value for %s: %s\n", name.c_str(), value);
      return false;
    }
  }
  if (a->single == a->range || !a->out) return false;
  if (a->range && (!toGiven || a->to < a->from)) return false;
  if (a->neonGiven && !a->kick) {
    std::fprintf(stderr, "demo-capture: --neon goes with --kick\n");
    return false;
  }
  return true;
}

bool makeDirectory(const char* path) {
  if (mkdir(path, 0777) == 0 || errno == EEXIST) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, &args)) {
    usage();
    return 2;
  }
  if (args.range && !makeDirectory(args.out)) {
    std::fprintf(stderr, "demo-capture: cannot make the directory %s\n", args.out);
    return 1;
  }
  if (!openCaptureWindow()) return 1;

  ShowSettings settings{};
  settings.fps = args.fps;
  settings.manualKick = args.kick;
  settings.kick = KickSync{args.kickMs, static_cast<uint32_t>(args.neon)};
  settings.quit = args.quit;
  settings.quitMs = args.quitMs;
  ShowReplay replay;
  startShowReplay(replay, settings);

  std::vector<unsigned char> rgb(captureBytes);
  int status = 0;
  auto captureOne = [&](int32_t ms, const std::string& path) {
    advanceShowReplay(replay, ms);
    if (!drawCaptureFrame(ms)) {
      std::fprintf(stderr, "demo-capture: at %d ms the program has already ended (quit at %d ms)\n", ms,
                   args.quitMs);
      status = 1;
      return false;
    }
    readCaptureFrame(rgb.data());
    if (!writeCapturePng(path.c_str(), rgb.data())) {
      std::fprintf(stderr, "demo-capture: cannot write %s\n", path.c_str());
      status = 1;
      return false;
    }
    return true;
  };

  if (args.single) {
    captureOne(args.at, args.out);
  } else {
    // Frame n of the sequence is at from + n * 1000 / fps, the replay's own frame times.
    for (int64_t n = 0;; ++n) {
      const int64_t ms = args.from + n * 1000 / args.fps;
      if (ms > args.to) break;
      char name[32];
      std::snprintf(name, sizeof name, "/frame%06lld.png", static_cast<long long>(n));
      if (!captureOne(static_cast<int32_t>(ms), std::string(args.out) + name)) break;
    }
  }
  finishShowReplay(replay);
  closeCaptureWindow();
  return status;
}
