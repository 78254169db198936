// song-arc SCORE_DIR SONG.wav [--curve OUT.ppm WIDTH LEFT PLOT_WIDTH]: the song's arc from a render
// of the score's song: loudness per section of the order list, loudness range, low-band share,
// channel-0 kicks, the loudest and the quietest 30 s; with --curve, the 3 s loudness over time
// drawn as a picture WIDTH wide whose time axis runs PLOT_WIDTH pixels from LEFT (to stand under
// a spectrogram).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "player/wav_reader.h"
#include "tools/song-review/song_arc.h"
#include "tools/songc/score_parser.h"

namespace {
void printReport(const ArcReport& r) {
  std::printf("loudness (ITU-R BS.1770 K-weighted, gated), loudness range (EBU Tech 3342)\n");
  std::printf("integrated %.1f LUFS   range %.1f LU   sample peak %.2f dBFS   below 150 Hz %.0f %%\n", r.integrated,
              r.range, r.peakDb, 100.0 * r.lowShare);
  std::printf("loudest 30 s   from %6.1f s  %6.1f LUFS  %3d kicks\n", r.loudest.start, r.loudest.lufs, r.loudest.kicks);
  std::printf("quietest 30 s  from %6.1f s  %6.1f LUFS  %3d kicks  (%.1f LU below the loudest; 30 s from either end)\n",
              r.quietest.start, r.quietest.lufs, r.quietest.kicks, r.loudest.lufs - r.quietest.lufs);
  std::printf("\npos  section    start_s  length_s    LUFS  <150Hz  kicks\n");
  for (size_t i = 0; i < r.sections.size(); ++i) {
    const ArcSectionFigures& s = r.sections[i];
    std::printf("%3zu  %-9s  %7.2f  %8.2f  %6.1f  %5.0f%%  %5d\n", i, s.name.c_str(), s.start, s.length, s.lufs,
                100.0 * s.lowShare, s.kicks);
  }
}

// A binary PPM: the 3 s loudness from -40 to -5 LUFS, grid lines every 5 LU (-10, -20, -30
// brighter), section starts as dotted lines.
bool writeCurve(const ArcReport& r, const char* path, int width, int left, int plotWidth) {
  const int height = 200, top = 10, bottom = 190;
  const double high = -5.0, low = -40.0;
  std::vector<unsigned char> pixels(size_t(width) * height * 3, 0);
  auto put = [&](int x, int y, int red, int green, int blue) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
    p[0] = (unsigned char)red;
    p[1] = (unsigned char)green;
    p[2] = (unsigned char)blue;
  };
  auto yOf = [&](double lufs) {
    double f = (high - std::max(low, std::min(high, lufs))) / (high - low);
    return top + int(f * (bottom - top) + 0.5);
  };
  double total = double(r.steps.size()) / 10.0;
  for (int level = -5; level >= -40; level -= 5) {
    int shade = level % 10 == 0 ? 90 : 45;
    for (int x = left; x < left + plotWidth; ++x) put(x, yOf(level), shade, shade, shade);
  }
  for (const ArcSectionFigures& s : r.sections) {
    int x = left + int(s.start / total * plotWidth + 0.5);
    for (int y = top; y < bottom; y += 3) put(x, y, 70, 70, 110);
  }
  int previous = -1;
  for (int x = 0; x < plotWidth; ++x) {
    size_t step = size_t(double(x) / plotWidth * double(r.shortTerm.size()));
    if (step >= r.shortTerm.size()) break;
    int y = yOf(r.shortTerm[step]);
    int from = previous < 0 ? y : std::min(previous, y), to = previous < 0 ? y : std::max(previous, y);
    for (int v = from; v <= to; ++v) put(left + x, v, 255, 200, 60);
    previous = y;
  }
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  bool ok = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  return std::fclose(out) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 8 && std::strcmp(argv[3], "--curve") == 0)) {
    std::fprintf(stderr, "usage: song-arc SCORE_DIR SONG.wav [--curve OUT.ppm WIDTH LEFT PLOT_WIDTH]\n");
    return 2;
  }
  try {
    Score score = parseScore(argv[1]);
    std::vector<int16_t> frames;
    std::string error;
    if (!readWavFile(argv[2], frames, error)) {
      std::fprintf(stderr, "song-arc: %s\n", error.c_str());
      return 1;
    }
    if (frames.empty()) {
      std::fprintf(stderr, "song-arc: no sound in %s\n", argv[2]);
      return 1;
    }
    ArcReport report = analyseArc(score, frames);
    printReport(report);
    if (argc == 8 && !writeCurve(report, argv[4], std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]))) {
      std::fprintf(stderr, "song-arc: cannot write %s\n", argv[4]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "song-arc: %s\n", e.what());
    return 1;
  }
  return 0;
}
