#pragma once
// The flash rule for photosensitive viewers: general flashes (opposing changes in relative
// luminance of at least 0.1 where the darker state is below 0.8) and red flashes (opposing
// transitions to or from a saturated red), each counted when the pixels changing together cover
// at least a quarter of the frame, and more than three flashes in any one second failing.
//
// Every pixel keeps the extreme it reached since its last change: a change is registered when it
// moves back from there by the threshold, so slow ramps add up and the changes of one pixel always
// alternate in direction. A frame in which the pixels registering a change cover a quarter of the
// frame is one change of the frame; two changes make a flash, so a second with more than six
// changes has more than three flashes.
#include <cstdint>
#include <vector>

struct FlashPixel {
  float lowest, highest;  // luminance extremes since the last registered change
  int8_t direction;       // of the last registered change: +1 brighter, -1 darker, 0 none yet
  bool redAnchorSaturated;
  unsigned char redAnchor[3];  // colour of the last red state, or the last before a red one
};

// One kind of flash over the frames seen: the times of the frames that changed over the area.
struct FlashChanges {
  std::vector<double> timesMs;
};

struct FlashAnalysis {
  int width, height;  // of the frames given
  int step;           // every step-th pixel of every step-th row is analysed
  bool started;
  std::vector<FlashPixel> pixels;
  FlashChanges general, red;
  int64_t frames;
  double lastMs;
  double largestGeneralArea, largestRedArea;  // largest share of the frame changing at once
};

// Relative luminance of an sRGB byte triple, 0 (black) to 1 (white).
float relativeLuminance(unsigned char r, unsigned char g, unsigned char b);
// True for a saturated red: R / (R + G + B) >= 0.8 in linear light.
bool saturatedRed(unsigned char r, unsigned char g, unsigned char b);

void startFlashAnalysis(FlashAnalysis& a, int width, int height, int step);
// Adds the next frame (RGB bytes, rows top first), shown from timeMs on.
void addFlashFrame(FlashAnalysis& a, const unsigned char* rgb, double timeMs);

// A stretch in which some one-second window holds more than three flashes.
struct FlashStretch {
  double fromMs, toMs;  // first and last change of the stretch's failing windows
  double mostFlashes;   // flashes (half the changes) in the worst one-second window
};
// The stretches of one kind of flash, in time order.
std::vector<FlashStretch> flashStretches(const FlashChanges& changes);

constexpr double flashAreaShare = 0.25;
constexpr int changesAllowedPerSecond = 6;  // three flashes
