#pragma once
// The song's arc measured from a render: loudness after ITU-R BS.1770 (K-weighted mean square,
// 400 ms blocks with 75 % overlap gated at -70 LUFS and 10 LU below their mean), the loudness
// range after EBU Tech 3342 (3 s windows every 100 ms, gated at -70 LUFS and 20 LU below, the
// spread from the 10th to the 95th percentile), the share of energy below 150 Hz, and the
// channel-0 kicks (each instrument cell in channel 0 flashes the pictures) per section of the score.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/songc/score.h"

constexpr int arcRate = 44100;
constexpr int arcStepFrames = arcRate / 10;  // one 100 ms step

// One order position: its pattern's name, where it starts and how long it lasts (seconds), and
// the show times (seconds from the song's start) of its kicks.
struct ArcSection {
  std::string name;
  double start = 0.0, length = 0.0;
  std::vector<double> kicks;
};

// The order list timed as the engine plays it: speed changes on their own row, 874 frames a tick.
std::vector<ArcSection> sectionsOf(const Score& score);

// K-weighted mean square (both channels summed) of every 100 ms step of the render.
std::vector<double> kWeightedSteps(const std::vector<int16_t>& frames);

// Gated loudness (LUFS) of the steps in [first, last); -70 or below reads as -70.
double gatedLoudness(const std::vector<double>& steps, size_t first, size_t last);
double loudnessRange(const std::vector<double>& steps);

struct ArcWindow {
  double start = 0.0, lufs = 0.0;
  int kicks = 0;
};

struct ArcSectionFigures {
  std::string name;
  double start = 0.0, length = 0.0, lufs = 0.0, lowShare = 0.0;
  int kicks = 0;
};

struct ArcReport {
  std::vector<ArcSectionFigures> sections;
  double integrated = 0.0, range = 0.0, peakDb = 0.0, lowShare = 0.0;
  ArcWindow loudest, quietest;  // 30 s windows; the quietest at least 30 s from either end
  std::vector<double> steps;      // kWeightedSteps of the render
  std::vector<double> shortTerm;  // 3 s loudness every 100 ms (from the window's end), for the curve
};

ArcReport analyseArc(const Score& score, const std::vector<int16_t>& frames);

// The step index nearest to a time in seconds.
size_t stepAt(double seconds);
