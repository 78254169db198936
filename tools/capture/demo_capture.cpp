// demo-capture: renders frames of the show offscreen, through the same frame composer and CRT
// pass as the window, and writes them as PNG files or as a video file with the show's sound.
//
//   demo-capture --at MS --out FRAME.png [--fps N] [--kick MS --neon N] [--quit MS] [--calm]
//   demo-capture --from MS --to MS --fps N --out DIR [--kick MS --neon N] [--quit MS] [--calm]
//   demo-capture --video OUT.mp4|OUT.mkv|OUT.webp [--from MS] [--to MS] [--fps N] [--scale K] [--quit MS]
//                [--calm] [--caption]
//
// --calm renders the calm show, whose flickering stretch changes only a few times a second;
// --caption opens a video with a warning naming the stretch that flashes.
//
// Without --kick the kick state is the live program's: the main loop is replayed from time 0 at
// the frame rate (60 unless given) with the embedded song on the in-memory audio device.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/capture/capture_session.h"
#include "tools/capture/command_line.h"
#include "tools/capture/frame_grid.h"
#include "tools/capture/video_capture.h"

namespace {

struct Arguments {
  bool atGiven = false, fromGiven = false, toGiven = false, kick = false, neonGiven = false, quit = false;
  bool scaleGiven = false, calm = false, caption = false;
  int32_t at = 0, from = 0, to = 0, kickMs = 0, neon = 0, quitMs = 0;
  int32_t fps = replayFrameRate, scale = 1;
  const char* out = nullptr;
  const char* video = nullptr;
};

// Says how to call the tool; returns the exit status of a usage error.
int usage() {
  std::fprintf(stderr,
               "usage: demo-capture --at MS --out FRAME.png [--fps N] [--kick MS --neon N] [--quit MS]\n"
               "       demo-capture --from MS --to MS --fps N --out DIR [--kick MS --neon N] [--quit MS]\n"
               "       demo-capture --video OUT.mp4|OUT.mkv|OUT.webp [--from MS] [--to MS] [--fps N] [--scale 1-4]\n"
               "                    [--quit MS] [--caption]\n"
               "  --calm (with any form) renders the calm show, which does not flash fast;\n"
               "  --caption opens the video with a warning naming the stretch that flashes;\n"
               "  --video renders the whole show with its sound unless --from/--to/--quit cut it;\n"
               "  .mp4 is H.264 with AAC, .mkv is lossless (FFV1 with FLAC), .webp a silent animation.\n");
  return 2;
}

bool refuse(const char* message) {
  std::fprintf(stderr, "demo-capture: %s\n", message);
  return false;
}

bool parseArguments(int argc, char** argv, Arguments* a) {
  const long maxMs = maxShowMs;
  const ValueOption options[] = {
      {"--at", 0, maxMs, &a->at, nullptr, nullptr, &a->atGiven},
      {"--from", 0, maxMs, &a->from, nullptr, nullptr, &a->fromGiven},
      {"--to", 0, maxMs, &a->to, nullptr, nullptr, &a->toGiven},
      {"--fps", 1, 1000, &a->fps, nullptr, nullptr, nullptr},
      {"--kick", 0, maxMs, &a->kickMs, nullptr, nullptr, &a->kick},
      {"--neon", 0, 2, &a->neon, nullptr, nullptr, &a->neonGiven},
      {"--quit", 0, maxMs, &a->quitMs, nullptr, nullptr, &a->quit},
      {"--scale", 1, 4, &a->scale, nullptr, nullptr, &a->scaleGiven},
      {"--out", 0, 0, nullptr, &a->out, nullptr, nullptr},
      {"--video", 0, 0, nullptr, &a->video, nullptr, nullptr},
      {"--calm", 0, 0, nullptr, nullptr, nullptr, &a->calm, true},
      {"--caption", 0, 0, nullptr, nullptr, nullptr, &a->caption, true},
  };
  if (!parseValueOptions("demo-capture", argc, argv, options, std::size(options))) return false;
  if (a->neonGiven && !a->kick) return refuse("--neon goes with --kick");
  if (a->video) {
    if (a->atGiven || a->out) return refuse("--video writes one file: it takes neither --at nor --out");
    // The video's sound is the song the kicks come from; a fixed kick would belie it.
    if (a->kick) return refuse("--video takes the live kicks: --kick goes with PNG frames");
    VideoContainer container;
    if (!videoContainerFromPath(a->video, &container)) return refuse("--video wants a .mp4, .mkv or .webp file name");
    if (a->fromGiven && a->toGiven && a->to <= a->from) return refuse("--to must come after --from");
    return true;
  }
  if (a->scaleGiven) return refuse("--scale goes with --video");
  if (a->caption) return refuse("--caption goes with --video");
  if (a->atGiven == a->fromGiven || !a->out) return false;
  if (a->fromGiven && (!a->toGiven || a->to < a->from)) return false;
  return true;
}

int captureVideoFile(const Arguments& args) {
  VideoRequest request{};
  request.out = args.video;
  videoContainerFromPath(args.video, &request.container);
  request.fps = args.fps;
  request.scale = args.scale;
  request.calm = args.calm;
  request.caption = args.caption;
  request.encode = true;
  const VideoSpanChoice choice{args.fromGiven, args.toGiven, args.quit, args.from, args.to, args.quitMs};
  if (!resolveVideoSpan(choice, request)) return 2;
  return captureVideo(request).exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, &args)) return usage();
  if (args.video) return captureVideoFile(args);
  const bool range = args.fromGiven;
  if (range && !makeOutputDirectory(args.out)) {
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
  settings.calm = args.calm;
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

  if (args.atGiven) {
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
