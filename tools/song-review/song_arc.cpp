/*
 * Measures a rendered 44.1 kHz stereo song against its score. The samples are K-weighted and
 * reduced to mean squares per 100 ms step. Gated loudness, loudness range, 3 s short-term loudness
 * and 30 s window figures are all built from those steps. The score's order list is timed row by
 * row to place sections and channel-0 kicks in seconds. A separate 150 Hz low-pass pass sums
 * low-band energy per step. analyseArc ties these together and assumes the render starts at the
 * song's first row.
 */
#include "tools/song-review/song_arc.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double framesPerTick = 874.0;  // 44,100 Hz at BPM 126, as the engine truncates it
constexpr double absoluteGate = -70.0;
constexpr double pi = 3.14159265358979323846;

// Coefficients are normalised so that a0 is 1. z1 and z2 carry the filter state between calls, so
// each channel needs its own instance per stage.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0, z2 = 0.0;
  double run(double x) {  // transposed direct form II
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two stages of the K-weighting at any rate, from their analogue definitions (the high shelf
// of +4 dB near 1.7 kHz modelling the head, then the high-pass near 38 Hz).
Biquad shelfStage(double rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  // tan(pi f0 / rate) prewarps the bilinear transform so the corner frequency lands where the
  // analogue one is.
  double k = std::tan(pi * f0 / rate);
  double vh = std::pow(10.0, gainDb / 20.0);
  double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPassStage(double rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  double k = std::tan(pi * f0 / rate);
  double a0 = 1.0 + k / q + k * k;
  // The numerator 1, -2, 1 puts a double zero at DC.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// A second-order Butterworth low-pass (bilinear, prewarped); two in a row make the fourth order
// that the low band is measured through.
Biquad lowPass(double f0, double rate) {
  double k = std::tan(pi * f0 / rate);
  double q = std::sqrt(0.5);
  double a0 = 1.0 + k / q + k * k;
  double b0 = k * k / a0;
  return {b0, 2.0 * b0, b0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufsOf(double meanSquare) {
  // Silence maps to -200 so that log10 is never taken of zero.
  return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0;
}

// The mean square of a 400 ms block starting at step i.
double blockPower(const std::vector<double>& steps, size_t i) {
  // Blocks start at every step and span four, so neighbouring blocks share three steps (75 %
  // overlap). i + 3 must be a valid index.
  return (steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4.0;
}
}  // namespace

std::vector<ArcSection> sectionsOf(const Score& score) {
  // Speed carries over from pattern to pattern, starting at the score's speed.
  std::vector<ArcSection> sections;
  int speed = score.speed;
  double frame = 0.0;
  for (const std::string& name : score.order) {
    const PatternDef* pattern = nullptr;
    // Patterns are found by name and the last match wins; order entries naming no pattern are
    // skipped and take no time.
    for (const PatternDef& p : score.patterns)
      if (p.name == name) pattern = &p;
    if (!pattern) continue;
    ArcSection section;
    section.name = name;
    section.start = frame / arcRate;
    for (int r = 0; r < pattern->rows; ++r) {
      // A speed effect is applied before its row's duration is added, so it already governs its
      // own row. At speed 6 a row lasts 5244 frames, about 0.119 s.
      for (const std::vector<Cell>& channel : pattern->channels)
        if (size_t(r) < channel.size() && channel[r].effect == 15 && channel[r].parameter > 0 &&
            channel[r].parameter < 32)
          speed = channel[r].parameter;
      if (size_t(r) < pattern->channels[0].size() && pattern->channels[0][r].instrument != 0)
        section.kicks.push_back(frame / arcRate);
      frame += speed * framesPerTick;
    }
    section.length = frame / arcRate - section.start;
    sections.push_back(section);
  }
  return sections;
}

// frames hold interleaved left and right samples. A step's value adds both channels' squares and
// divides by the step's frame count, so the channels sum as BS.1770 requires. A trailing partial
// step is dropped.
std::vector<double> kWeightedSteps(const std::vector<int16_t>& frames) {
  std::vector<double> steps;
  Biquad stages[2][2] = {{shelfStage(arcRate), highPassStage(arcRate)}, {shelfStage(arcRate), highPassStage(arcRate)}};
  size_t count = frames.size() / 2;
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 2; ++c) {
      double y = stages[c][1].run(stages[c][0].run(frames[2 * i + c] / 32768.0));
      sum += y * y;
    }
    if ((i + 1) % arcStepFrames == 0) {
      steps.push_back(sum / arcStepFrames);
      sum = 0.0;
    }
  }
  return steps;
}

// last is clamped to the step count; a range shorter than four steps yields no block and reads as
// -70. The loudest block is never below the mean, so it always passes the relative gate and kept
// is never zero.
double gatedLoudness(const std::vector<double>& steps, size_t first, size_t last) {
  last = std::min(last, steps.size());
  std::vector<double> blocks;
  for (size_t i = first; i + 4 <= last; ++i) {
    double power = blockPower(steps, i);
    if (lufsOf(power) > absoluteGate) blocks.push_back(power);
  }
  if (blocks.empty()) return absoluteGate;
  double mean = 0.0;
  for (double p : blocks) mean += p;
  mean /= double(blocks.size());
  double relativeGate = lufsOf(mean) - 10.0;
  double sum = 0.0;
  size_t kept = 0;
  for (double p : blocks)
    if (lufsOf(p) > relativeGate) {
      sum += p;
      ++kept;
    }
  return std::max(absoluteGate, lufsOf(sum / double(kept)));
}

double loudnessRange(const std::vector<double>& steps) {
  std::vector<double> windows;
  // Windows of 30 steps (3 s) start at every step.
  for (size_t i = 0; i + 30 <= steps.size(); ++i) {
    double power = 0.0;
    for (size_t j = i; j < i + 30; ++j) power += steps[j];
    power /= 30.0;
    if (lufsOf(power) > absoluteGate) windows.push_back(power);
  }
  if (windows.empty()) return 0.0;
  double mean = 0.0;
  for (double p : windows) mean += p;
  mean /= double(windows.size());
  std::vector<double> kept;
  for (double p : windows)
    if (lufsOf(p) > lufsOf(mean) - 20.0) kept.push_back(lufsOf(p));
  std::sort(kept.begin(), kept.end());
  // Nearest-rank percentile on the sorted levels. With 11 kept, 0.95 picks index lround(9.5) = 10
  // and 0.10 picks index 1.
  auto percentile = [&](double f) { return kept[size_t(std::lround(f * double(kept.size() - 1)))]; };
  return percentile(0.95) - percentile(0.10);
}

// Rounds to the nearest tenth of a second: 12.34 s gives step 123, and negative times give 0.
size_t stepAt(double seconds) { return size_t(std::max(0.0, std::round(seconds * 10.0))); }

ArcReport analyseArc(const Score& score, const std::vector<int16_t>& frames) {
  ArcReport report;
  report.steps = kWeightedSteps(frames);
  const std::vector<double>& steps = report.steps;
  report.integrated = gatedLoudness(steps, 0, steps.size());
  report.range = loudnessRange(steps);
  int peak = 0;
  for (int16_t v : frames) peak = std::max(peak, std::abs(int(v)));
  report.peakDb = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -200.0;

  // The low band: each channel through a fourth-order low-pass at 150 Hz, its energy against all.
  size_t count = frames.size() / 2;
  // The extra slot collects the frames past the last complete step.
  std::vector<double> lowEnergy(steps.size() + 1, 0.0), allEnergy(steps.size() + 1, 0.0);
  Biquad low[2][2] = {{lowPass(150.0, arcRate), lowPass(150.0, arcRate)}, {lowPass(150.0, arcRate), lowPass(150.0, arcRate)}};
  for (size_t i = 0; i < count; ++i) {
    size_t s = std::min(i / arcStepFrames, steps.size());
    for (int c = 0; c < 2; ++c) {
      double x = frames[2 * i + c] / 32768.0;
      double y = low[c][1].run(low[c][0].run(x));
      lowEnergy[s] += y * y;
      allEnergy[s] += x * x;
    }
  }
  auto lowShare = [&](size_t first, size_t last) {
    double l = 0.0, a = 0.0;
    for (size_t s = first; s < last && s < lowEnergy.size(); ++s) {
      l += lowEnergy[s];
      a += allEnergy[s];
    }
    return a > 0.0 ? l / a : 0.0;
  };
  report.lowShare = lowShare(0, lowEnergy.size());

  std::vector<ArcSection> sections = sectionsOf(score);
  std::vector<double> kicks;
  for (const ArcSection& section : sections) {
    kicks.insert(kicks.end(), section.kicks.begin(), section.kicks.end());
    ArcSectionFigures figures;
    figures.name = section.name;
    figures.start = section.start;
    figures.length = section.length;
    figures.kicks = int(section.kicks.size());
    // Section bounds are rounded to whole steps before they are measured.
    size_t first = stepAt(section.start), last = stepAt(section.start + section.length);
    figures.lufs = gatedLoudness(steps, first, last);
    figures.lowShare = lowShare(first, last);
    report.sections.push_back(figures);
  }

  // 30 s windows a second apart.
  double total = double(steps.size()) / 10.0;
  bool anyQuiet = false;
  // The small tolerance lets a window ending exactly at the render's end still count despite
  // rounding in total.
  for (double start = 0.0; start + 30.0 <= total + 1e-9; start += 1.0) {
    ArcWindow w;
    w.start = start;
    w.lufs = gatedLoudness(steps, stepAt(start), stepAt(start + 30.0));
    for (double k : kicks) w.kicks += (k >= start && k < start + 30.0) ? 1 : 0;
    // The first window seeds the loudest one. Only windows lying at least 30 s from either end
    // compete for quietest, so a render shorter than 90 s leaves quietest at its defaults.
    if (start == 0.0 || w.lufs > report.loudest.lufs) report.loudest = w;
    if (start >= 30.0 && start + 60.0 <= total && (!anyQuiet || w.lufs < report.quietest.lufs)) {
      report.quietest = w;
      anyQuiet = true;
    }
  }

  for (size_t i = 0; i < steps.size(); ++i) {
    // A trailing window of up to 30 steps ending at step i, shorter near the start: step 5
    // averages steps 0 to 5.
    size_t first = i >= 29 ? i - 29 : 0;
    double power = 0.0;
    for (size_t j = first; j <= i; ++j) power += steps[j];
    report.shortTerm.push_back(lufsOf(power / double(i - first + 1)));
  }
  return report;
}
