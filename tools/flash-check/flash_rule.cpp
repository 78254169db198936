/*
 * Implements the flash rule. Each sampled pixel is turned into linear light through a 256-entry
 * table. The pixel's running state then decides whether it registers a general change or a red
 * change in this frame. If the changing pixels reach flashAreaShare of the grid, the frame's time
 * is recorded. startFlashAnalysis must run first, to size the pixel grid. The first addFlashFrame
 * only seeds every pixel and never records a change. flashStretches then slides a one-second
 * window over the recorded times.
 */
#include "tools/flash-check/flash_rule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float luminanceStep = 0.1f;
constexpr float darkerBelow = 0.8f;
constexpr float redChromaticityStep = 0.2f;

struct LinearTable {
  float value[256];
};
// Applies the sRGB transfer curve: byte 10 gives 10 / 255 = 0.0392, which is at or below 0.04045,
// so it maps to 0.0392 / 12.92 ≈ 0.00304.
LinearTable makeLinearTable() {
  LinearTable t{};
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    t.value[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return t;
}
// Built once before use; every lookup indexes it with a byte, so it is always in range.
const LinearTable linear = makeLinearTable();

// CIE 1976 u', v' of a linear sRGB colour; black takes the white point's, having none of its own.
void chromaticity(float r, float g, float b, float* u, float* v) {
  const float x = 0.4124f * r + 0.3576f * g + 0.1805f * b;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = 0.0193f * r + 0.1192f * g + 0.9505f * b;
  // Table values are never negative, so d is zero only for pure black.
  const float d = x + 15.0f * y + 3.0f * z;
  if (d <= 0.0f) {
    *u = 0.1978f;
    *v = 0.4683f;
    return;
  }
  *u = 4.0f * x / d;
  *v = 9.0f * y / d;
}

// With all channels zero, 0 >= 0.8 * 0 would hold, so r > 0 keeps black from counting as red.
bool saturatedLinear(float r, float g, float b) { return r > 0.0f && r >= 0.8f * (r + g + b); }

// Registers the pixel's general change, if this luminance makes one.
bool generalChange(FlashPixel& p, float l) {
  p.lowest = std::min(p.lowest, l);
  p.highest = std::max(p.highest, l);
  // A rise needs the last change not to have been a rise. Example: lowest 0.30, now 0.42, gives
  // 0.12 >= 0.1 with 0.30 below 0.8, so it counts. A fall instead needs the new, darker value
  // itself to be below 0.8.
  const bool rise = p.direction <= 0 && l - p.lowest >= luminanceStep && p.lowest < darkerBelow;
  const bool fall = p.direction >= 0 && p.highest - l >= luminanceStep && l < darkerBelow;
  if (!rise && !fall) return false;
  p.direction = rise ? 1 : -1;
  // Both extremes restart at the current value, so the next change is measured from here.
  p.lowest = p.highest = l;
  return true;
}

// Registers the pixel's red change: to or from a saturated red, far enough in chromaticity from
// the last red state (or from the last state before a red one).
bool redChange(FlashPixel& p, const unsigned char* c, float r, float g, float b) {
  const bool saturated = saturatedLinear(r, g, b);
  // While neither the colour nor the anchor is red, the anchor follows the colour, so a jump into
  // red is measured from the last non-red colour.
  if (!saturated && !p.redAnchorSaturated) {
    std::memcpy(p.redAnchor, c, 3);
    return false;
  }
  const unsigned char* a = p.redAnchor;
  float u0, v0, u1, v1;
  chromaticity(linear.value[a[0]], linear.value[a[1]], linear.value[a[2]], &u0, &v0);
  chromaticity(r, g, b, &u1, &v1);
  const float du = u1 - u0, dv = v1 - v0;
  // Compares squared distances to avoid a square root: 0.2 squared is 0.04.
  if (du * du + dv * dv <= redChromaticityStep * redChromaticityStep) return false;
  // The anchor moves only on a registered change; a red colour close to its anchor leaves the
  // anchor in place.
  p.redAnchorSaturated = saturated;
  std::memcpy(p.redAnchor, c, 3);
  return true;
}

}  // namespace

float relativeLuminance(unsigned char r, unsigned char g, unsigned char b) {
  return 0.2126f * linear.value[r] + 0.7152f * linear.value[g] + 0.0722f * linear.value[b];
}

bool saturatedRed(unsigned char r, unsigned char g, unsigned char b) {
  return saturatedLinear(linear.value[r], linear.value[g], linear.value[b]);
}

void startFlashAnalysis(FlashAnalysis& a, int width, int height, int step) {
  a = FlashAnalysis{};
  a.width = width;
  a.height = height;
  a.step = std::max(1, step);
  // Each axis is rounded up: 640x480 at step 2 gives 320 * 240 = 76800 pixel states.
  a.pixels.resize(static_cast<size_t>((width + a.step - 1) / a.step) * ((height + a.step - 1) / a.step));
}

void addFlashFrame(FlashAnalysis& a, const unsigned char* rgb, double timeMs) {
  size_t i = 0;
  int64_t generalCount = 0, redCount = 0;
  for (int y = 0; y < a.height; y += a.step) {
    // Rows are packed at width * 3 bytes. The index i walks the sampled grid in the same order in
    // which pixels was sized.
    const unsigned char* row = rgb + static_cast<size_t>(y) * a.width * 3;
    for (int x = 0; x < a.width; x += a.step, ++i) {
      const unsigned char* c = row + x * 3;
      const float r = linear.value[c[0]], g = linear.value[c[1]], b = linear.value[c[2]];
      const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
      FlashPixel& p = a.pixels[i];
      if (!a.started) {
        p.lowest = p.highest = l;
        p.direction = 0;
        p.redAnchorSaturated = saturatedLinear(r, g, b);
        std::memcpy(p.redAnchor, c, 3);
        continue;
      }
      // Each true adds one to the count.
      generalCount += generalChange(p, l);
      redCount += redChange(p, c, r, g, b);
    }
  }
  a.started = true;
  ++a.frames;
  a.lastMs = timeMs;
  const double all = static_cast<double>(a.pixels.size());
  const double generalArea = generalCount / all, redArea = redCount / all;
  a.largestGeneralArea = std::max(a.largestGeneralArea, generalArea);
  a.largestRedArea = std::max(a.largestRedArea, redArea);
  if (generalArea >= flashAreaShare) a.general.timesMs.push_back(timeMs);
  if (redArea >= flashAreaShare) a.red.timesMs.push_back(timeMs);
}

std::vector<FlashStretch> flashStretches(const FlashChanges& changes) {
  std::vector<FlashStretch> stretches;
  const std::vector<double>& t = changes.timesMs;
  size_t end = 0;  // first change at or after t[i] + 1 s
  for (size_t i = 0; i < t.size(); ++i) {
    end = std::max(end, i);
    // Frame times computed in floating point may land a hair short of the next second.
    while (end < t.size() && t[end] < t[i] + 1000.0 - 1e-6) ++end;
    const int count = static_cast<int>(end - i);
    // Seven changes in one window are 3.5 flashes, which is over the allowed six changes.
    if (count <= changesAllowedPerSecond) continue;
    const double last = t[end - 1];
    // A window starting at or before the end of the previous stretch extends that stretch rather
    // than opening a new one.
    if (!stretches.empty() && t[i] <= stretches.back().toMs) {
      stretches.back().toMs = std::max(stretches.back().toMs, last);
      stretches.back().mostFlashes = std::max(stretches.back().mostFlashes, count / 2.0);
    } else {
      stretches.push_back(FlashStretch{t[i], last, count / 2.0});
    }
  }
  return stretches;
}
