#pragma once
// The studio's overlay: lines of the demo's small font on a dark panel, drawn over the finished
// frame just before the swap, so that it never enters a frame the show composes.
#include <string>
#include <vector>

// Draws the lines at the window's top left, with the GL state put back as it was.
void drawOverlay(const std::vector<std::string>& lines);
