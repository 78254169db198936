// A fixed sample of the show, and of the exit screen after quits before, during and after the
// wall's turn, drawn by the demo and by the reference composer: every frame must be identical.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "tools/capture/video_capture.h"

namespace {

constexpr int every = 7;

// Frames of the 60 fps grid in show time [fromMs, toMs), every 7th from the first.
int64_t sampled(int64_t fromMs, int64_t toMs) {
  const int64_t first = (fromMs * 60 + 999) / 1000;
  const int64_t end = (toMs * 60 + 999) / 1000;
  return (end - first + every - 1) / every;
}

// Runs show-compare with the arguments; its exit status and standard output.
struct CompareRun {
  bool passed;
  std::string text;
};

CompareRun runShowCompare(const std::string& arguments) {
  const std::string command = std::string(SHOW_COMPARE_PATH) + " " + arguments;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return {false, "cannot start " + command};
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  const int status = pclose(out);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

TEST(ShowCompare, EverySeventhFrameAndThreeQuitsIdentical) {
  const CompareRun run = runShowCompare("--every 7 --quits 6500,21500,48200");
  EXPECT_TRUE(run.passed) << run.text;
  const std::string& text = run.text;

  // The show as the video capture frames it, to the end of the exit screen after the song; each
  // quit through the frame three seconds after it, which the program still draws.
  const int64_t showEnd = songFirstPassEndMs() + 3000;
  int64_t frames = sampled(0, showEnd);
  for (int64_t quit : {6500, 21500, 48200}) frames += sampled(quit, quit + 3001);
  const std::string all = std::to_string(frames);
  EXPECT_NE(text.find("\n" + all + " of " + all + " frames identical\n"), std::string::npos) << text;
}

// The seventh-frame sample steps over the last frame of each exit screen, exactly three seconds
// after its quit, where the two composers must agree that the program still draws; one frame in
// 60 from each quit lands on it.
TEST(ShowCompare, LastFrameOfEachExitScreenIdentical) {
  const CompareRun run = runShowCompare("--every 60 --from 0 --to 1 --quits 6500,21500,48200");
  EXPECT_TRUE(run.passed) << run.text;
  // The show's first frame, and four frames of each exit screen: +0, +1000, +2000 and +3000 ms.
  EXPECT_NE(run.text.find("\n13 of 13 frames identical\n"), std::string::npos) << run.text;
}

}  // namespace
