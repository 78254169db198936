// bench-frame: milliseconds per pass and per whole frame at 640x480, at representative moments of
// the show, with swap interval 0. Prints median and 90th percentile per pass and per frame; the
// last line is "frames per second: N" for the slowest moment's median frame.
//
//   bench-frame [FRAMES] [KEY...]   FRAMES per moment (60 unless given); only the moments named
//
// Under callgrind each row is counted in instructions: bench/frame/profile-frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <valgrind/callgrind.h>

#include "gfx/gl_api.h"
#include "platform/platform.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"

namespace {

struct Moment {
  const char* key;
  const char* name;
  int32_t ms;
  KickSync kick;
  bool quit;
  int32_t quitMs;
};

// The show's heaviest moments for each pass: the logo typing on the boot screen, the strips, the
// wall mid-turn, the title over the main scene, greetings just after a kick and on the longest page
// while most of its letters still circle, the exit screen.
const Moment moments[] = {
    {"boot-typing", "boot screen typing", 9300, {0, 0}, false, 0},
    {"strips", "boot screen with strips", 15000, {14900, 1}, false, 0},
    {"wall", "wall turning", 21500, {21420, 2}, false, 0},
    {"title", "title over the main scene", 26000, {25950, 1}, false, 0},
    {"kick", "main scene with greetings and a kick", 40000, {39950, 0}, false, 0},
    {"greetings-typing", "greeting page mid-typing", 113000, {112950, 2}, false, 0},
    {"exit", "exit screen", 45000, {44800, 1}, true, 44000},
};

bool chosen(const Moment& m, int argc, char** argv) {
  if (argc <= 2) return true;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], m.key) == 0) return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;

// Wall-clock and processor time (all threads of the process: the driver draws on its own) of one
// stretch of work.
struct Stopwatch {
  Clock::time_point wall;
  double cpu;
};

double processCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

Stopwatch startStopwatch() { return Stopwatch{Clock::now(), processCpuMs()}; }

struct Samples {
  std::vector<double> wall, cpu;
  void add(const Stopwatch& s) {
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s.wall).count());
    cpu.push_back(processCpuMs() - s.cpu);
  }
};

struct Summary {
  double median, p90, cpuMedian;
};

double percentile(std::vector<double> samples, size_t numerator) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return samples[std::min(n - 1, (n * numerator) / 10)];
}

Summary summarise(const Samples& s) {
  return Summary{percentile(s.wall, 5), percentile(s.wall, 9), percentile(s.cpu, 5)};
}

// The rows of the per-pass table: the five passes, then the swap.
const char* rowName(int row) { return row < framePassCount ? framePasses[row].name : "swap"; }

// Under callgrind every row of every moment is dumped as a profile part of its own, named
// "MOMENT ROW" (the frames of one row add up across parts). Callgrind dumps only the thread that
// asks, so bench/frame/profile-frame has the driver draw on the main thread (LP_NUM_THREADS=0).
void startCounting() { CALLGRIND_ZERO_STATS; }
void dumpCount(const Moment& m, const char* row) {
  if (!RUNNING_ON_VALGRIND) return;
  char name[96];
  std::snprintf(name, sizeof name, "%s %s", m.key, row);
  CALLGRIND_DUMP_STATS_AT(name);
}

// Times and counts one row: a pass of the frame as composeShownFrameAt draws it (a pass it leaves
// out as it only leaves its state), or the swap; each finished before the next starts.
struct RowTimer {
  const Moment* moment;
  Stopwatch watch;
  Samples rows[framePassCount + 1];
};

void startRow(int, void* context) {
  RowTimer& t = *static_cast<RowTimer*>(context);
  startCounting();
  t.watch = startStopwatch();
}

void endRow(int row, void* context) {
  RowTimer& t = *static_cast<RowTimer*>(context);
  glFinish();
  t.rows[row].add(t.watch);
  dumpCount(*t.moment, rowName(row));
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
  std::printf("frame times at 640x480, swap interval 0, %d frames per moment; cpu: processor time of all threads\n",
              frames);
  for (const Moment& m : moments) {
    if (!chosen(m, argc, argv)) continue;
    setMoment(m);
    // Warm-up: the first frames pay for program and texture set-up in the driver.
    for (int i = 0; i < 5; ++i) {
      composeShownFrameAt(m.ms);
      platformSwapBuffers();
    }
    glFinish();

    // Whole frames as the loop runs them: compose, swap, and wait for the picture to be done.
    Samples frame;
    startCounting();
    for (int i = 0; i < frames; ++i) {
      const Stopwatch watch = startStopwatch();
      composeShownFrameAt(m.ms + (i & 1));
      platformSwapBuffers();
      glFinish();
      frame.add(watch);
    }
    dumpCount(m, "frame");

    // Each pass on its own, finished before the next starts, and the swap last; a pass the frame
    // leaves out is timed as what stands in for it.
    RowTimer timer{&m, {}, {}};
    const PassObserver observer{startRow, endRow, &timer};
    for (int i = 0; i < frames; ++i) {
      composeShownFrameAt(m.ms + (i & 1), observer);
      startRow(framePassCount, &timer);
      platformSwapBuffers();
      endRow(framePassCount, &timer);
    }
    const Samples* rows = timer.rows;

    std::printf("%s (%d ms):\n", m.name, m.ms);
    for (int p = 0; p <= framePassCount; ++p) {
      const Summary s = summarise(rows[p]);
      std::printf("  %-12s median %6.2f ms   p90 %6.2f ms   cpu %6.2f ms\n", rowName(p), s.median, s.p90,
                  s.cpuMedian);
    }
    const Summary f = summarise(frame);
    std::printf("  %-12s median %6.2f ms   p90 %6.2f ms   cpu %6.2f ms   %.1f fps\n", "frame", f.median, f.p90,
                f.cpuMedian, 1000.0 / f.median);
    slowestMedian = std::max(slowestMedian, f.median);
  }
  closeCaptureWindow();
  std::printf("frames per second: %d\n", static_cast<int>(1000.0 / slowestMedian));
  return 0;
}
