// songc: compiles the text score into the song's module file, synthesizing every sample.
//   songc SCORE_DIR OUT.xm [--report] [--only CHANNEL,CHANNEL...]
// --only empties every other channel: for listening to parts on their own.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tools/songc/score_checks.h"
#include "tools/songc/score_parser.h"
#include "tools/songc/synth.h"
#include "tools/songc/xm_writer.h"

// Runs in order: parse the score, optionally mute channels, render every instrument, check the
// score, then write the module. Any check problem stops it before the file is written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: songc SCORE_DIR OUT.xm [--report] [--only CHANNEL,CHANNEL...]\n");
    return 2;
  }
  bool report = false;
  std::string only;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      // The surrounding commas make the lookup below match only whole channel names.
      only = "," + std::string(argv[++i]) + ",";
    } else {
      std::fprintf(stderr, "songc: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  try {
    Score score = parseScore(argv[1]);
    if (!only.empty()) {
      // Speed changes stay wherever they are, so the muted song keeps its timing.
      for (PatternDef& pattern : score.patterns)
        for (size_t c = 0; c < 8; ++c) {
          if (only.find("," + score.channelNames[c] + ",") != std::string::npos) continue;
          // A cell with effect 15 is rebuilt keeping only that effect and its parameter; every
          // other cell is emptied.
          for (Cell& cell : pattern.channels[c]) cell = cell.effect == 15 ? Cell{0, 0, 0, 15, cell.parameter} : Cell{};
        }
    }
    std::vector<RenderedSample> samples;
    for (const InstrumentDef& inst : score.instruments) {
      samples.push_back(renderInstrument(inst));
      if (report) {
        const RenderedSample& s = samples.back();
        // Numbered from 1, since the sample is counted before it is printed.
        std::printf("%2zu %-10s %7zu values  %5.0f Hz  relative %+d  loop %u+%u\n", samples.size(), inst.name.c_str(),
                    s.data.size(), sampleRateFor(inst.baseNote, s.relativeNote), s.relativeNote, s.loopStart,
                    s.loopLength);
      }
    }
    // Checks run after rendering because they take the rendered samples as well as the score.
    std::vector<std::string> problems = checkScore(score, samples);
    for (const std::string& problem : problems) std::fprintf(stderr, "songc: %s\n", problem.c_str());
    if (!problems.empty()) return 1;
    std::vector<uint8_t> bytes = writeExtendedModule(score, samples);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is closed before the test, so a failure while flushing on close is reported too.
    out.close();
    if (!out) {
      std::fprintf(stderr, "songc: cannot write %s\n", argv[2]);
      return 1;
    }
    if (report) std::printf("%zu bytes\n", bytes.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "songc: %s\n", e.what());
    return 1;
  }
  return 0;
}
