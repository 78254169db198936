// The flash rule over made-up frame sequences: a square wave at a given rate over a given share
// of the frame, in colours that do or do not make general or red flashes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/flash-check/flash_rule.h"

namespace {

constexpr int width = 40, height = 50;  // 2,000 pixels: 20 % is 10 rows, 30 % is 15
constexpr int fps = 60;

struct Rgb {
  unsigned char r, g, b;
};
constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128}, red{255, 0, 0};
// The greys of about the luminance of full red and full green (0.2126 and 0.7152): changes to and
// from them are far below the general threshold.
constexpr Rgb greyAsRed{127, 127, 127}, greyAsGreen{221, 221, 221}, green{0, 255, 0};
constexpr Rgb nearWhite{240, 240, 240};  // luminance 0.87: never the darker state

// The top `share` of the rows alternate between a and b, changing `changesPerSecond` times a
// second for two seconds; the rest of the frame stays grey.
FlashAnalysis squareWave(double changesPerSecond, double share, Rgb a, Rgb b) {
  FlashAnalysis analysis;
  startFlashAnalysis(analysis, width, height, 1);
  const int rows = static_cast<int>(std::lround(share * height));
  std::vector<unsigned char> frame(width * height * 3);
  for (int k = 0; k <= 2 * fps; ++k) {
    const double ms = k * 1000.0 / fps;
    const bool second = static_cast<int>(std::floor(ms * changesPerSecond / 1000.0 + 1e-9)) % 2 == 1;
    for (int y = 0; y < height; ++y) {
      const Rgb c = y >= rows ? grey : second ? b : a;
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &frame[(y * width + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
    }
    addFlashFrame(analysis, frame.data(), ms);
  }
  return analysis;
}

struct WaveCase {
  const char* name;
  double flashesPerSecond;
  double share;
  Rgb a, b;
  bool generalFails, redFails;
};

TEST(FlashRule, SquareWavesCountAsTheRuleSays) {
  const WaveCase cases[] = {
      {"2 a second over 30 %", 2, 0.30, black, white, false, false},
      {"3 a second over 30 %", 3, 0.30, black, white, false, false},
      {"4 a second over 30 %", 4, 0.30, black, white, true, false},
      {"4 a second over 20 %", 4, 0.20, black, white, false, false},
      {"15 a second over 20 %", 15, 0.20, black, white, false, false},
      {"4 a second, a change of 0.09", 4, 0.30, Rgb{118, 118, 118}, Rgb{137, 137, 137}, false, false},
      {"4 a second, the darker state above 0.8", 4, 0.30, nearWhite, white, false, false},
      {"red 2 a second over 30 %", 2, 0.30, red, greyAsRed, false, false},
      {"red 3 a second over 30 %", 3, 0.30, red, greyAsRed, false, false},
      {"red 4 a second over 30 %", 4, 0.30, red, greyAsRed, false, true},
      {"red 4 a second over 20 %", 4, 0.20, red, greyAsRed, false, false},
      {"green 4 a second over 30 %", 4, 0.30, green, greyAsGreen, false, false},
      {"red on black 4 a second over 30 %", 4, 0.30, red, black, true, true},
  };
  for (const WaveCase& c : cases) {
    const FlashAnalysis a = squareWave(2 * c.flashesPerSecond, c.share, c.a, c.b);
    EXPECT_EQ(!flashStretches(a.general).empty(), c.generalFails) << c.name;
    EXPECT_EQ(!flashStretches(a.red).empty(), c.redFails) << c.name;
  }
}

TEST(FlashRule, StretchSpansTheFailingWindowsWithTheirWorstCount) {
  const FlashAnalysis a = squareWave(8, 0.30, black, white);
  const std::vector<FlashStretch> stretches = flashStretches(a.general);
  ASSERT_EQ(stretches.size(), 1u);
  // Changes every 125 ms from the first one after the start; 8 in every second.
  EXPECT_NEAR(stretches[0].fromMs, 125.0, 17.0);
  EXPECT_NEAR(stretches[0].toMs, 2000.0, 17.0);
  EXPECT_DOUBLE_EQ(stretches[0].mostFlashes, 4.0);
}

// A flicker whose steps from frame to frame are all below the threshold still flashes: the
// changes add up from each pixel's last extreme.
TEST(FlashRule, GradualFlickerAddsUp) {
  FlashAnalysis analysis;
  startFlashAnalysis(analysis, width, height, 1);
  std::vector<unsigned char> frame(width * height * 3);
  for (int k = 0; k <= 2 * fps; ++k) {
    // 4 Hz between bytes 95 and 165 (luminance 0.11 and 0.38): at most 0.06 a frame at 60 fps.
    const double level = 130.0 + 35.0 * std::sin(2.0 * M_PI * 4.0 * k / fps);
    const auto byte = static_cast<unsigned char>(std::lround(level));
    for (unsigned char& c : frame) c = byte;
    if (k > 0) {
      const double before = 130.0 + 35.0 * std::sin(2.0 * M_PI * 4.0 * (k - 1) / fps);
      const auto previous = static_cast<unsigned char>(std::lround(before));
      ASSERT_LT(std::fabs(relativeLuminance(byte, byte, byte) - relativeLuminance(previous, previous, previous)),
                0.1f);
    }
    addFlashFrame(analysis, frame.data(), k * 1000.0 / fps);
  }
  const std::vector<FlashStretch> stretches = flashStretches(analysis.general);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_GE(stretches[0].mostFlashes, 4.0);
}

// Pixels that change in turn, each only as often as allowed, make no flash of the frame even when
// together they cover more than a quarter of it at every change.
TEST(FlashRule, PixelsChangingInTurnAreNotOneFlash) {
  FlashAnalysis analysis;
  startFlashAnalysis(analysis, width, height, 1);
  std::vector<unsigned char> frame(width * height * 3, 0);
  // Ten bands of five rows; one band turns white and back every 100 ms in turn, so each pixel
  // flashes once a second and only a tenth of the frame changes at once.
  for (int k = 0; k <= 2 * fps; ++k) {
    const int band = (k * 1000 / fps) / 100 % 10;
    for (int y = 0; y < height; ++y) {
      const unsigned char v = y / 5 == band ? 255 : 0;
      for (int x = 0; x < width * 3; ++x) frame[y * width * 3 + x] = v;
    }
    addFlashFrame(analysis, frame.data(), k * 1000.0 / fps);
  }
  EXPECT_TRUE(flashStretches(analysis.general).empty());
  EXPECT_NEAR(analysis.largestGeneralArea, 0.2, 0.001);  // one band on, another off
}

}  // namespace
