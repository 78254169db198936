// The flash check over the show's flickering stretch, rendered as demo-capture renders it: the
// faithful show fails there, the calm show passes, and the warnings name the stretch found.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/capture/capture_session.h"
#include "tools/capture/flash_caption.h"
#include "tools/flash-check/frame_sources.h"

namespace {

// From before the music's start until the last box of the wall has settled; the whole show is
// checked by hand (flash-check without options).
constexpr int32_t spanFromMs = 13000, spanToMs = 26000;

FlashAnalysis checkSpan(bool calm) {
  ShowSpan span = wholeShow(60);
  span.fromMs = spanFromMs;
  span.toMs = spanToMs;
  span.calm = calm;
  FlashAnalysis analysis;
  EXPECT_TRUE(analyseShow(span, 2, analysis));
  return analysis;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ShowFlashes, FaithfulShowFailsWhereTheWarningsSay) {
  const FlashAnalysis a = checkSpan(false);
  EXPECT_EQ(a.frames, (spanToMs - spanFromMs) * 60 / 1000);
  const std::vector<FlashStretch> stretches = flashStretches(a.general);
  ASSERT_FALSE(stretches.empty());
  // The strips start with the music; the flashing ends while the wall turns.
  EXPECT_EQ(stretches.front().fromMs, musicStartMs);
  EXPECT_GE(stretches.front().mostFlashes, 10.0);
  const int from = static_cast<int>(std::floor(stretches.front().fromMs / 1000.0));
  const int to = static_cast<int>(std::ceil(stretches.back().toMs / 1000.0));
  EXPECT_EQ(from, flashingFromSecond);
  EXPECT_EQ(to, flashingToSecond);

  const std::string named = "0:" + std::to_string(flashingFromSecond) + " to 0:" + std::to_string(flashingToSecond);
  for (const char* text : {"README.md", "platform/web/shell.html", "docs/release/orvandel-skyline.nfo"}) {
    EXPECT_NE(fileText(std::string(SOURCE_DIR) + "/" + text).find(named), std::string::npos)
        << text << " does not name " << named;
  }
}

TEST(ShowFlashes, CalmShowPasses) {
  const FlashAnalysis a = checkSpan(true);
  EXPECT_TRUE(flashStretches(a.general).empty());
  EXPECT_TRUE(flashStretches(a.red).empty());
  // The strips still change: four times a second over most of the frame.
  EXPECT_GE(a.general.timesMs.size(), 4u * 6u);
}

// Outside the strips' stretch the calm show is the faithful one, pixel for pixel.
TEST(ShowFlashes, CalmShowDrawsTheRestAsAlways) {
  ASSERT_TRUE(openCaptureWindow());
  for (int32_t ms : {12000, 13650, 30000, 45000}) {
    std::vector<unsigned char> frames[2];
    for (int calm = 0; calm < 2; ++calm) {
      ShowSettings settings{};
      settings.fps = 60;
      settings.manualKick = true;
      settings.kick = KickSync{ms - 200, 1};
      settings.calm = calm == 1;
      ShowReplay replay;
      startShowReplay(replay, settings);
      advanceShowReplay(replay, ms);
      ASSERT_TRUE(drawCaptureFrame(ms));
      frames[calm].resize(captureBytes);
      readCaptureFrame(frames[calm].data());
      finishShowReplay(replay);
    }
    EXPECT_TRUE(frames[0] == frames[1]) << ms << " ms";
  }
  calmShow = false;
  closeCaptureWindow();
}

}  // namespace
