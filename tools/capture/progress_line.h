#pragma once
// A long job's progress on standard error: frames done of the total, frames per second and the
// time left. On a terminal one line is rewritten in place a few times a second; in a log a line
// is added every few seconds.
#include <chrono>
#include <cstdint>

struct ProgressLine {
  const char* program;  // names the line
  int64_t total;
  std::chrono::steady_clock::time_point start, lastShown;
  bool terminal;
  bool shown;
};

void startProgressLine(ProgressLine& line, int64_t total, const char* program = "demo-capture");
// Shows done of total when it is time to.
void updateProgressLine(ProgressLine& line, int64_t done);
// Shows the final count and ends the line.
void finishProgressLine(ProgressLine& line, int64_t done);
