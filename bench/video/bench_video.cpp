// bench-video: frames per second of a video capture against rendering the same frames without
// encoding, in the same run. Both replay the main loop, compose every frame and read it back; the
// capture also hands frames and sound to the encoder and waits for it to finish its file. The
// render-only peer runs before and after the capture, and the two are averaged, so that a load
// that changes steadily over the run (other jobs on the machine) weighs on both sides alike.
// Processor time per frame (this process and the encoder) is shown too: unlike the frame rates it
// does not depend on what else the machine runs.
//
//   bench-video [SECONDS [FPS [OUT.mp4|OUT.mkv]]]   (60 s of the show from 13,000 ms at 60 fps)
//
// The last line is "capture / render: N %".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "tools/capture/frame_grid.h"
#include "tools/capture/video_capture.h"

namespace {

double framesPerSecond(const VideoResult& r) {
  return r.renderSeconds > 0.0 ? static_cast<double>(r.frames) / r.renderSeconds : 0.0;
}

// Processor seconds used so far by this process and by its finished children (the encoder).
double processorSeconds() {
  double total = 0.0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    getrusage(who, &u);
    total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  }
  return total;
}

struct Run {
  VideoResult result;
  double processorMsPerFrame;
};

Run timedRun(const VideoRequest& request) {
  const double start = processorSeconds();
  Run run{captureVideo(request), 0.0};
  if (run.result.frames > 0) run.processorMsPerFrame = (processorSeconds() - start) * 1000.0 / run.result.frames;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int fps = argc > 2 ? std::max(1, std::atoi(argv[2])) : replayFrameRate;
  const std::string out = argc > 3 ? argv[3]
                                   : (std::filesystem::temp_directory_path() /
                                      ("bench-video-" + std::to_string(getpid()) + ".mp4")).string();
  VideoRequest request{};
  request.out = out;
  if (!videoContainerFromPath(out.c_str(), &request.container)) {
    std::fprintf(stderr, "bench-video: the output must be a .mp4 or .mkv file\n");
    return 2;
  }
  request.fps = fps;
  request.scale = 1;
  // From before the music through the wall's turn into the main scene and its pages.
  request.fromMs = 13000;
  request.toMs = 13000 + seconds * 1000;

  std::printf("%d s of the show from %d ms at %d fps, 640x480, to %s\n", seconds, request.fromMs, fps, out.c_str());
  request.encode = false;
  const Run before = timedRun(request);
  request.encode = true;
  const Run capture = timedRun(request);
  request.encode = false;
  const Run after = timedRun(request);
  if (before.result.exitCode != 0 || capture.result.exitCode != 0 || after.result.exitCode != 0) return 1;
  std::filesystem::remove(out);

  for (const Run* r : {&before, &capture, &after}) {
    std::printf("%-20s %lld frames in %.1f s, %.1f frames/s, %.1f ms of processor time a frame\n",
                r == &capture ? "capture:" : (r == &before ? "render only, before:" : "render only, after:"),
                static_cast<long long>(r->result.frames), r->result.renderSeconds, framesPerSecond(r->result),
                r->processorMsPerFrame);
  }
  const double renderRate = (framesPerSecond(before.result) + framesPerSecond(after.result)) / 2.0;
  const double renderProcessor = (before.processorMsPerFrame + after.processorMsPerFrame) / 2.0;
  std::printf("processor time, render / capture: %.0f %%\n", 100.0 * renderProcessor / capture.processorMsPerFrame);
  std::printf("capture / render: %.0f %%\n", 100.0 * framesPerSecond(capture.result) / renderRate);
  return 0;
}
