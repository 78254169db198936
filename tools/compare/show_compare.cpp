// show-compare: draws frames of the show twice, through the demo's frame composer and through
// the reference composer kept beside it, each in a GL context of its own, and compares what the
// window would show byte for byte.
//
//   show-compare [--every N] [--from MS] [--to MS] [--quits MS,MS,...|none] [--report N] [--diff-dir DIR]
//
// By default every frame of the show at 60 frames a second, on the grid of the video capture (from
// 0 ms to the exit screen after the song's first pass), and then three quits each followed to the
// end of its exit screen. The kick state is the live program's, from the main loop replayed with
// the song on the in-memory audio device. Exit status 0 when every frame compared is identical,
// 1 when any differs or the comparison could not run, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/demo_resources.h"
#include "scenes/box_wall.h"
#include "scenes/compose_frame.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/command_line.h"
#include "tools/capture/frame_grid.h"
#include "tools/capture/progress_line.h"
#include "tools/capture/video_capture.h"
#include "tools/compare/frame_difference.h"
#include "tools/compare/reference_renderer.h"
#include "tools/compare/target_pictures.h"

namespace {

// Before the turn: the desktop appears at 7,000 ms with the text cursor where the exit screen's
// lines left it, until the boot text starts typing. Mid-turn, and on the first greeting page.
const std::vector<int32_t> defaultQuits = {6500, 21500, 48200};

struct Arguments {
  int32_t every = 1;
  bool fromGiven = false, toGiven = false;
  int32_t from = 0, to = 0;
  std::vector<int32_t> quits = defaultQuits;
  int32_t report = 5;
  const char* diffDir = nullptr;
};

// One stretch of frames: show time [fromMs, toMs) on the 60 fps grid, with or without a quit.
struct CompareSpan {
  std::string label;
  std::string filePrefix;  // of the PNG files written for its differing frames
  bool quit;
  int32_t quitMs;
  int32_t fromMs, toMs;
};

struct Tally {
  int64_t frames = 0, identical = 0;
};

// What lasts from one span to the next.
struct CompareRun {
  ReferenceRenderer reference;
  ProgressLine progress;
  int64_t done = 0;      // frames compared
  int64_t reported = 0;  // differing frames described
};

// Says how to call the tool; returns the exit status of a usage error.
int usage() {
  std::fprintf(stderr,
               "usage: show-compare [--every N] [--from MS] [--to MS] [--quits MS,MS,...|none] [--report N]\n"
               "                    [--diff-dir DIR]\n"
               "  Compares every Nth frame of the show (all of them by default) and of the exit screen after\n"
               "  each quit (by default at 6500, 21500 and 48200 ms); --from and --to cut the show's span.\n"
               "  The first --report differing frames (5) are described, and with --diff-dir written there\n"
               "  as PNG files, the demo's and the reference's.\n");
  return 2;
}

bool parseQuits(const char* text, std::vector<int32_t>* quits) {
  quits->clear();
  if (std::strcmp(text, "none") == 0) return true;
  std::string list = text;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int32_t ms = 0;
    if (!parseIntArgument(item.c_str(), 0, maxShowMs - exitScreenMs - 1, &ms)) return false;
    quits->push_back(ms);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool parseArguments(int argc, char** argv, Arguments* a) {
  const ValueOption options[] = {
      {"--every", 1, 1000000, &a->every, nullptr, nullptr, nullptr},
      {"--from", 0, maxShowMs, &a->from, nullptr, nullptr, &a->fromGiven},
      {"--to", 0, maxShowMs, &a->to, nullptr, nullptr, &a->toGiven},
      {"--quits", 0, 0, nullptr, nullptr, [a](const char* text) { return parseQuits(text, &a->quits); }, nullptr},
      {"--report", 0, 1000000, &a->report, nullptr, nullptr, nullptr},
      {"--diff-dir", 0, 0, nullptr, &a->diffDir, nullptr, nullptr},
  };
  if (!parseValueOptions("show-compare", argc, argv, options, std::size(options))) return false;
  if (a->fromGiven && a->toGiven && a->to <= a->from) {
    std::fprintf(stderr, "show-compare: --to must come after --from\n");
    return false;
  }
  return true;
}

// The show as the video capture frames it, then each quit followed through its exit screen; the
// frame at exactly three seconds after the quit is still drawn, so it is compared too.
bool planSpans(const Arguments& a, std::vector<CompareSpan>* spans) {
  VideoRequest show{};
  show.fps = replayFrameRate;
  const VideoSpanChoice choice{a.fromGiven, a.toGiven, false, a.from, a.to, 0};
  if (!resolveVideoSpan(choice, show)) return false;
  spans->push_back({"show " + std::to_string(show.fromMs) + "-" + std::to_string(show.toMs) + " ms", "", show.quit,
                    show.quitMs, show.fromMs, show.toMs});
  for (int32_t q : a.quits) {
    const std::string name = std::to_string(q);
    spans->push_back({"quit at " + name + " ms", "quit" + name + "-", true, q, q, q + exitScreenMs + 1});
  }
  return true;
}

int64_t firstFrameAtOrAfter(int32_t ms) { return firstGridFrameAtOrAfter(ms, replayFrameRate); }

int64_t framesIn(const CompareSpan& span, int every) {
  const int64_t count = firstFrameAtOrAfter(span.toMs) - firstFrameAtOrAfter(span.fromMs);
  return count <= 0 ? 0 : (count + every - 1) / every;
}

// What the window shows at ms, by which faces of the wall can show: for a reader of a difference.
const char* momentOf(int32_t ms) {
  const WallFacesShown faces = wallFacesShown(demoResources.wallColumnDelays, ms);
  if (!faces.back) return "boot screen";
  if (!faces.front) return "main scene";
  return "wall turning";
}

void writeDifferencePngs(const char* dir, const CompareSpan& span, int32_t ms, const unsigned char* product,
                         const unsigned char* reference) {
  const std::string stem = std::string(dir) + "/" + span.filePrefix + std::to_string(ms);
  if (product && !writeCapturePng((stem + "-demo.png").c_str(), product))
    std::fprintf(stderr, "show-compare: cannot write %s-demo.png\n", stem.c_str());
  if (reference && !writeCapturePng((stem + "-reference.png").c_str(), reference))
    std::fprintf(stderr, "show-compare: cannot write %s-reference.png\n", stem.c_str());
}

// Which render targets hold different pictures after the frame at ms in the two chains: the first
// of them, in drawing order, is where the frames part ways, unless the demo skipped that pass.
// Empty when the reference renderer failed.
std::string differingTargets(CompareRun& run, int32_t ms) {
  const FrameOrder order{1, ms, KickSync{0, 0}, 0, 0};
  std::vector<unsigned char> reference;
  if (!orderReferenceFrame(run.reference, order) || !receiveReferenceTargets(run.reference, reference)) return "";
  const std::vector<unsigned char> product = readTargetPictures();
  std::string names;
  size_t at = 0;
  for (const TargetPicture& t : targetPictures) {
    if (compareFrames(product.data() + at, reference.data() + at, t.width, t.height).pixels > 0) {
      names += (names.empty() ? "" : ", ") + std::string(t.pass);
    }
    at += static_cast<size_t>(t.width) * t.height * 3;
  }
  if (names.empty()) return "every render target identical: the crt pass differs";
  return "render targets that differ: " + names;
}

void reportDifference(const Arguments& a, CompareRun& run, const CompareSpan& span, int32_t ms, int productDrawn,
                      int referenceDrawn, const FrameDifference& d, const unsigned char* product,
                      const unsigned char* reference) {
  if (run.reported++ >= a.report) return;
  std::string moment = momentOf(ms);
  if (span.quit && ms >= span.quitMs) moment += ", after the quit";
  if (productDrawn != referenceDrawn) {
    std::printf("  %d ms (%s): drawn only by the %s\n", ms, moment.c_str(), productDrawn ? "demo" : "reference");
  } else {
    std::printf("  %d ms (%s): %lld pixels differ, within x %d-%d, y %d-%d (top row 0), by up to %d; %s\n",
                ms, moment.c_str(), static_cast<long long>(d.pixels), d.left, d.right, d.top, d.bottom, d.largest,
                differingTargets(run, ms).c_str());
  }
  // At once, so that a long run stopped part way still tells what it found.
  std::fflush(stdout);
  if (a.diffDir) {
    writeDifferencePngs(a.diffDir, span, ms, productDrawn ? product : nullptr, referenceDrawn ? reference : nullptr);
  }
}

// Compares the frames of one span; false when the reference renderer failed.
bool compareSpan(const Arguments& a, const CompareSpan& span, CompareRun& run, Tally& tally) {
  ShowSettings settings{};
  settings.fps = replayFrameRate;
  settings.quit = span.quit;
  settings.quitMs = span.quitMs;
  ShowReplay replay;
  startShowReplay(replay, settings);
  std::vector<unsigned char> product(captureBytes), reference(captureBytes);
  bool ok = true;
  for (int64_t k = firstFrameAtOrAfter(span.fromMs); k < firstFrameAtOrAfter(span.toMs); k += a.every) {
    const int32_t ms = showReplayFrameMs(replay, k);
    advanceShowReplay(replay, ms);
    // Ordered first, so the child draws its frame while this process draws the demo's.
    const FrameOrder order{0, ms, kickSync, quitRequested ? 1 : 0, quitRequestMs};
    if (!orderReferenceFrame(run.reference, order)) {
      ok = false;
      break;
    }
    const int productDrawn = drawCaptureFrame(ms) ? 1 : 0;
    if (productDrawn) readCaptureFrame(product.data());
    const int referenceDrawn = receiveReferenceFrame(run.reference, reference.data());
    if (referenceDrawn < 0) {
      ok = false;
      break;
    }
    if (!productDrawn && !referenceDrawn) break;  // the program has ended here
    ++tally.frames;
    FrameDifference d{};
    if (productDrawn == referenceDrawn) d = compareFrames(product.data(), reference.data(), captureWidth, captureHeight);
    if (productDrawn == referenceDrawn && d.pixels == 0) {
      ++tally.identical;
    } else {
      reportDifference(a, run, span, ms, productDrawn, referenceDrawn, d, product.data(), reference.data());
    }
    updateProgressLine(run.progress, ++run.done);
  }
  finishShowReplay(replay);
  if (!ok) std::fprintf(stderr, "show-compare: the reference renderer stopped\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, &args)) return usage();
  std::vector<CompareSpan> spans;
  if (!planSpans(args, &spans)) return 2;
  if (args.diffDir && !makeOutputDirectory(args.diffDir)) {
    std::fprintf(stderr, "show-compare: cannot make the directory %s\n", args.diffDir);
    return 1;
  }
  int64_t total = 0;
  for (const CompareSpan& span : spans) total += framesIn(span, args.every);

  // The child forks before this process has a window or a context to share.
  CompareRun run;
  if (!startReferenceRenderer(run.reference)) return 1;
  if (!openCaptureWindow()) {
    stopReferenceRenderer(run.reference);
    return 1;
  }
  startProgressLine(run.progress, total, "show-compare");
  const std::string sample = args.every > 1 ? ", one frame in " + std::to_string(args.every) : "";
  Tally all;
  bool ok = true;
  for (const CompareSpan& span : spans) {
    Tally tally;
    ok = compareSpan(args, span, run, tally);
    if (!ok) break;
    std::printf("%s%s: %lld of %lld frames identical\n", span.label.c_str(), sample.c_str(),
                static_cast<long long>(tally.identical), static_cast<long long>(tally.frames));
    std::fflush(stdout);
    all.frames += tally.frames;
    all.identical += tally.identical;
  }
  finishProgressLine(run.progress, run.done);
  ok = stopReferenceRenderer(run.reference) && ok;
  closeCaptureWindow();
  if (!ok) return 1;
  if (spans.size() > 1) {
    std::printf("%lld of %lld frames identical\n", static_cast<long long>(all.identical),
                static_cast<long long>(all.frames));
  }
  return all.identical == all.frames && all.frames > 0 ? 0 : 1;
}
