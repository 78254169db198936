// bench-frame: milliseconds per pass and per whole frame at 640x480, at representative moments of
// the show, with swap interval 0. Prints median and 90th percentile per pass and per frame; the
// last line is "frames per second: N" for the slowest moment's median frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/gl_api.h"
#include "platform/platform.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"

namespace {

struct Moment {
  const char* name;
  int32_t ms;
  KickSync kick;
  bool quit;
  int32_t quitMs;
};

// Boot screen with strips, wall mid-turn, main scene with greetings just after a kick, exit screen.
const Moment moments[] = {
    {"boot screen with strips", 15000, {14900, 1}, false, 0},
    {"wall turning", 21500, {21420, 2}, false, 0},
    {"main scene with greetings and a kick", 40000, {39950, 0}, false, 0},
    {"exit screen", 45000, {44800, 1}, true, 44000},
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Summary {
  double median, p90;
};

Summary summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return Summary{samples[n / 2], samples[std::min(n - 1, (n * 9) / 10)]};
}

void setMoment(const Moment& m) {
  kickSync = m.kick;
  quitRequested = m.quit;
  quitRequestMs = m.quitMs;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  if (argc > 1) frames = std::max(5, std::atoi(argv[1]));
  if (!openCaptureWindow()) return 1;

  double slowestMedian = 0.0;
  std::printf("frame times at 640x480, swap interval 0, %d frames per moment\n", frames);
  for (const Moment& m : moments) {
    setMoment(m);
    // Warm-up: the first frames pay for program and texture set-up in the driver.
    for (int i = 0; i < 5; ++i) {
      composeFrameAt(m.ms);
      platformSwapBuffers();
    }
    glFinish();

    // Whole frames as the loop runs them: compose, swap, and wait for the picture to be done.
    std::vector<double> frameMs;
    frameMs.reserve(frames);
    for (int i = 0; i < frames; ++i) {
      Clock::time_point start = Clock::now();
      composeFrameAt(m.ms + (i & 1));
      platformSwapBuffers();
      glFinish();
      frameMs.push_back(msSince(start));
    }

    // Each pass on its own, finished before the next starts.
    std::vector<double> passMs[framePassCount];
    for (int i = 0; i < frames; ++i) {
      elapsedMs = m.ms + (i & 1);
      for (int p = 0; p < framePassCount; ++p) {
        Clock::time_point start = Clock::now();
        framePasses[p].run();
        glFinish();
        passMs[p].push_back(msSince(start));
      }
      platformSwapBuffers();
    }

    std::printf("%s (%d ms):\n", m.name, m.ms);
    for (int p = 0; p < framePassCount; ++p) {
      Summary s = summarise(passMs[p]);
      std::printf("  %-12s median %6.2f ms   p90 %6.2f ms\n", framePasses[p].name, s.median, s.p90);
    }
    Summary f = summarise(frameMs);
    std::printf("  %-12s median %6.2f ms   p90 %6.2f ms   %.1f fps\n", "frame", f.median, f.p90,
                1000.0 / f.median);
    slowestMedian = std::max(slowestMedian, f.median);
  }
  closeCaptureWindow();
  std::printf("frames per second: %d\n", static_cast<int>(1000.0 / slowestMedian));
  return 0;
}
