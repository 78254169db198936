// flash-check: looks for flashes that can harm photosensitive viewers, in the show as demo-capture
// renders it or in a video file, and prints the stretches with more than three a second.
//
//   flash-check [--from MS] [--to MS] [--fps N] [--calm] [--step N]
//   flash-check --video FILE [--fps N] [--step N]
//
// Without --from/--to it checks the whole show. Exit status 0: passes; 1: flashes too often, or
// the frames could not be had; 2: usage.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "tools/capture/command_line.h"
#include "tools/flash-check/flash_report.h"
#include "tools/flash-check/frame_sources.h"

namespace {

struct Arguments {
  bool fromGiven = false, toGiven = false, calm = false;
  int32_t from = 0, to = 0, fps = 60, step = 2;
  const char* video = nullptr;
};

void usage() {
  std::fprintf(stderr,
               "usage: flash-check [--from MS] [--to MS] [--fps N] [--calm] [--step N]\n"
               "       flash-check --video FILE [--fps N] [--step N]\n"
               "  checks the whole show unless --from/--to cut it; --calm checks the calm show;\n"
               "  --step N analyses every Nth pixel of every Nth row (2 unless given).\n");
}

bool parseArguments(int argc, char** argv, Arguments* a) {
  const ValueOption options[] = {
      {"--from", 0, maxShowMs, &a->from, nullptr, nullptr, &a->fromGiven},
      {"--to", 0, maxShowMs, &a->to, nullptr, nullptr, &a->toGiven},
      {"--fps", 1, 1000, &a->fps, nullptr, nullptr, nullptr},
      {"--step", 1, 16, &a->step, nullptr, nullptr, nullptr},
      {"--video", 0, 0, nullptr, &a->video, nullptr, nullptr},
      {"--calm", 0, 0, nullptr, nullptr, nullptr, &a->calm, true},
  };
  if (!parseValueOptions("flash-check", argc, argv, options, std::size(options))) return false;
  if (a->video && (a->fromGiven || a->toGiven || a->calm)) return false;
  if (a->fromGiven && a->toGiven && a->to <= a->from) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, &args)) {
    usage();
    return 2;
  }
  FlashAnalysis analysis;
  std::string source;
  if (args.video) {
    std::string error;
    if (!analyseVideo(args.video, args.fps, args.step, analysis, &error)) {
      std::fprintf(stderr, "flash-check: %s\n", error.c_str());
      return 1;
    }
    source = args.video;
  } else {
    ShowSpan span = wholeShow(args.fps);
    if (args.fromGiven) span.fromMs = args.from;
    if (args.toGiven) span.toMs = args.to;
    span.calm = args.calm;
    if (!analyseShow(span, args.step, analysis)) return 1;
    source = std::string(args.calm ? "the calm show" : "the show") + " from " + std::to_string(span.fromMs) +
             " ms to " + std::to_string(span.toMs) + " ms";
  }
  return printFlashReport(stdout, source, analysis) ? 0 : 1;
}
