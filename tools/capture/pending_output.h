#pragma once
// An output file that appears only when complete: it is written under a hidden name beside the
// target and renamed over it at the end, so a failed or interrupted run leaves no broken file and
// never replaces an older good one. A cleanup signal removes the hidden file (signal_cleanup.h).
#include <string>

struct PendingOutput {
  std::string target;
  std::string partial;  // the hidden file beside target; empty once renamed or removed
};

// Creates the hidden file beside target, so that an unwritable folder shows at once; false with
// a message in *error.
bool beginPendingOutput(PendingOutput& output, const std::string& target, std::string* error);
// Renames the hidden file to the target; false with a message in *error (the hidden file removed).
bool commitPendingOutput(PendingOutput& output, std::string* error);
// Removes the hidden file.
void abandonPendingOutput(PendingOutput& output);
