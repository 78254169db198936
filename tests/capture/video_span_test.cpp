// Which span of show time a video covers when the command line leaves parts of it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tools/capture/video_capture.h"

namespace {

namespace fs = std::filesystem;

// Frames of the song's first pass, as xmrender renders it by default.
int64_t songPassFrames() {
  const fs::path wav = fs::temp_directory_path() / ("video_span_test_" + std::to_string(getpid()) + ".wav");
  EXPECT_EQ(std::system((std::string(XMRENDER_PATH) + " " + wav.string() + " >/dev/null").c_str()), 0);
  const int64_t frames = static_cast<int64_t>((fs::file_size(wav) - 44) / 4);
  fs::remove(wav);
  return frames;
}

TEST(VideoSpan, TheShowOnceThenTheExitScreenUnlessCut) {
  // The quit comes at the first whole millisecond by which the pass has been heard in full.
  const int32_t passEnd = 13700 + static_cast<int32_t>((songPassFrames() * 1000 + 44099) / 44100);
  EXPECT_EQ(songFirstPassEndMs(), passEnd);

  struct Case {
    VideoSpanChoice choice;  // from, to, quit given; from, to, quit
    int32_t fromMs, toMs;
    bool quit;
    int32_t quitMs;
  };
  const Case cases[] = {
      {{false, false, false, 0, 0, 0}, 0, passEnd + 3000, true, passEnd},
      {{true, false, false, 250000, 0, 0}, 250000, passEnd + 3000, true, passEnd},
      {{false, false, true, 0, 0, 40000}, 0, 43000, true, 40000},
      {{false, true, false, 0, 20000, 0}, 0, 20000, false, 0},
      {{false, true, true, 0, 50000, 40000}, 0, 43000, true, 40000},
      {{false, true, true, 0, 42000, 40000}, 0, 42000, true, 40000},
  };
  for (const Case& c : cases) {
    VideoRequest r{};
    r.fps = 60;
    ASSERT_TRUE(resolveVideoSpan(c.choice, r));
    EXPECT_EQ(r.fromMs, c.fromMs);
    EXPECT_EQ(r.toMs, c.toMs) << c.fromMs << " " << c.quitMs;
    EXPECT_EQ(r.quit, c.quit);
    if (c.quit) {
      EXPECT_EQ(r.quitMs, c.quitMs);
    }
  }
}

}  // namespace
