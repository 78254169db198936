// bench-video: frames per second of a video capture against rendering the same frames without
// encoding, in the same run. Both replay the main loop, compose every frame and read it back; the
// capture also hands frames and sound to the encoder and waits for it to finish its file. The
// render-only peer runs before and after the capture, and the two are averaged, so that a load
// that changes steadily over the run (other jobs on the machine) weighs on both sides alike.
//
//   bench-video [SECONDS [FPS [OUT.mp4|OUT.mkv]]]   (60 s of the show from 13,000 ms at 60 fps)
//
// The last line is "capture / render: N %".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tools/capture/video_capture.h"

namespace {

double framesPerSecond(const VideoResult& r) {
  return r.renderSeconds > 0.0 ? static_cast<double>(r.frames) / r.renderSeconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int fps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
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
  const VideoResult before = captureVideo(request);
  request.encode = true;
  const VideoResult capture = captureVideo(request);
  request.encode = false;
  const VideoResult after = captureVideo(request);
  if (before.exitCode != 0 || capture.exitCode != 0 || after.exitCode != 0) return 1;
  std::filesystem::remove(out);

  for (const VideoResult* r : {&before, &capture, &after}) {
    std::printf("%-20s %lld frames in %.1f s, %.1f frames/s\n",
                r == &capture ? "capture:" : (r == &before ? "render only, before:" : "render only, after:"),
                static_cast<long long>(r->frames), r->renderSeconds, framesPerSecond(*r));
  }
  const double renderRate = (framesPerSecond(before) + framesPerSecond(after)) / 2.0;
  std::printf("capture / render: %.0f %%\n", 100.0 * framesPerSecond(capture) / renderRate);
  return 0;
}
