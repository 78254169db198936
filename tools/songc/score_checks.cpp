/*
 * Checks a parsed score against the song's effect and range rules by walking the order list in
 * play sequence. Speed and each channel's last instrument carry from row to row and from pattern
 * to pattern, so a pattern's note-delay check uses the speed in force when it is first reached.
 * Effect rules run only on a pattern's first visit, so a pattern listed twice reports them once.
 * The period-table check runs on every visit, because the carried instrument can differ between
 * visits.
 */
#include "tools/songc/score_checks.h"

#include <cstdio>
#include <set>

namespace {
std::string where(const Score& score, const PatternDef& pattern, int row, int channel) {
  return pattern.name + " row " + std::to_string(row) + " channel " + score.channelNames[channel] + ": ";
}

// Effect 14 with parameter 0xD3 prints as "ED3"; effects 10 and up map to letters from 'A'.
std::string effectName(const Cell& cell) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%02X", cell.effect < 10 ? '0' + cell.effect : 'A' + cell.effect - 10,
                cell.parameter);
  return text;
}
}  // namespace

std::vector<std::string> checkScore(const Score& score, const std::vector<RenderedSample>& samples) {
  std::vector<std::string> problems;
  std::set<std::string> visited;
  int speed = score.speed;
  // Instrument numbers are 1-based, and 0 means no instrument has appeared on that channel yet.
  int channelInstrument[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (const std::string& name : score.order) {
    const PatternDef* pattern = nullptr;
    for (const PatternDef& p : score.patterns)
      if (p.name == name) pattern = &p;
    bool firstVisit = visited.insert(name).second;
    // Speed changes are gathered for the whole row before any cell is checked, so an F03 in
    // channel 7 already governs a note delay in channel 0 of the same row.
    for (int row = 0; row < pattern->rows; ++row) {
      for (int c = 0; c < 8; ++c) {
        const Cell& cell = pattern->channels[c][row];
        // Only F parameters below 32 change speed here; larger ones leave it alone.
        if (cell.effect == 15 && cell.parameter < 32) speed = cell.parameter;
      }
      for (int c = 0; c < 8; ++c) {
        const Cell& cell = pattern->channels[c][row];
        if (cell.instrument != 0) channelInstrument[c] = cell.instrument;
        std::string at = where(score, *pattern, row, c);
        // Notes under 3xx or 5xx are slide targets rather than struck notes, so they skip the
        // range check below.
        bool portamento = cell.effect == 3 || cell.effect == 5;
        if (firstVisit) {
          bool allowed = cell.effect == 3 || cell.effect == 5 || cell.effect == 9 || cell.effect == 12 ||
                         cell.effect == 15 || (cell.effect == 14 && (cell.parameter >> 4) == 2) ||
                         (cell.effect == 14 && (cell.parameter >> 4) == 13) ||
                         (cell.effect == 0 && cell.parameter == 0);
          if (!allowed) problems.push_back(at + "effect " + effectName(cell) + " is not one the song may use");
          if (cell.effect == 9 && cell.parameter != 0) problems.push_back(at + "sample offsets other than 900");
          if (cell.effect == 12) {
            // Volume-column values 0x10..0x50 are the v0..v64 set-volume commands that
            // parseCellToken stores.
            bool setsVolume = cell.volume >= 0x10 && cell.volume <= 0x50;
            // With no instrument on the cell, own is -1, so no Cxx parameter can match it.
            int own = cell.instrument ? score.instruments[cell.instrument - 1].volume : -1;
            if (cell.note == 0 || cell.note == 97 || cell.instrument == 0 || setsVolume || cell.parameter != own)
              problems.push_back(at + effectName(cell) + " must repeat the sample volume beside a note and instrument");
          }
          // ED0 never fires, and a delay at or past the speed never starts within the row: at
          // speed 6, ED6 fails and ED5 passes.
          if (cell.effect == 14 && (cell.parameter >> 4) == 13 &&
              ((cell.parameter & 15) == 0 || (cell.parameter & 15) >= speed))
            problems.push_back(at + "note delay " + effectName(cell) + " never starts at speed " + std::to_string(speed));
          if (cell.effect == 15 && cell.parameter == 0) problems.push_back(at + "speed 0");
        }
        if (cell.note >= 1 && cell.note <= 96 && !portamento) {
          if (channelInstrument[c] == 0) {
            problems.push_back(at + "note without an instrument on the channel");
          } else {
            // The sample's relative note shifts the played note, so note 49 with relativeNote -12
            // gives index 36, which is inside 0..95.
            int real = cell.note + samples[channelInstrument[c] - 1].relativeNote - 1;
            if (real < 0 || real > 95) problems.push_back(at + "note leaves the period table for its sample");
          }
        }
      }
    }
  }
  return problems;
}
