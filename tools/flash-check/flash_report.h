#pragma once
// The flash check's verdict as the command prints it.
#include <cstdio>
#include <string>

#include "tools/flash-check/flash_rule.h"

// Prints what was checked, the stretches over three flashes a second of each kind with their
// times, the largest share of the frame that changed at once, and PASS or FAIL. True for a pass.
bool printFlashReport(FILE* out, const std::string& source, const FlashAnalysis& analysis);
