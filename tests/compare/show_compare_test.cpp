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

TEST(ShowCompare, EverySeventhFrameAndThreeQuitsIdentical) {
  const std::string command = std::string(SHOW_COMPARE_PATH) + " --every 7 --quits 6500,21500,48200";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;

  // The show as the video capture frames it, to the end of the exit screen after the song; each
  // quit through the frame three seconds after it, which the program still draws.
  const int64_t showEnd = songFirstPassEndMs() + 3000;
  int64_t frames = sampled(0, showEnd);
  for (int64_t quit : {6500, 21500, 48200}) frames += sampled(quit, quit + 3001);
  const std::string all = std::to_string(frames);
  EXPECT_NE(text.find("\n" + all + " of " + all + " frames identical\n"), std::string::npos) << text;
}

}  // namespace
